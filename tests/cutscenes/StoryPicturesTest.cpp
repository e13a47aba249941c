// Every story scene as the player meets it, at the smallest window and large ones, in each
// language: no picture carries a line of its opposite edge along its top or bottom, no character
// stands over an inset picture on any frame, as the two fade and walk in and out, and every text
// reads against what lies around its letters (run under Xvfb).
#include "PictureOpacity.h"

#include "core/GameSession.h"
#include "core/GameSettings.h"
#include "cutscenes/DialogCutScene.h"
#include "cutscenes/CutSceneParams.h"
#include "cutscenes/GS_Cutscene.h"
#include "cutscenes/NovelCutScene.h"
#include "cutscenes/VideoCutScene.h"
#include "screens/GS_Menu.h"
#include "screens/Priget_Menu_MainMenu.h"
#include "support/GameHarness.h"
#include "support/TextContrast.h"

#include <OgreRenderWindow.h>

#include <MyGUI.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <typeinfo>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace story_pictures {

using testsupport::GameHarness;
using testsupport::HarnessOptions;
using testsupport::Rgb;
using testsupport::Screenshot;

namespace {

constexpr float kFrame = 1.0f / 20.0f;
// Long enough for every fade and move a step starts (the longest are a second and a half).
constexpr int kSettleFrames = 36;

// Every cutscene sequence there is, so that a new one is walked too.
std::vector<std::string> storySequences()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(REPO_DATA_DIR) + "/game/Data/Cutscene"))
        if (entry.is_regular_file() && entry.path().extension() == ".ini")
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What one step of a scene shows: the widgets that make its picture, among them the pictures
// whose edges the view shows whole.
struct Step {
    std::string where;
    std::vector<const MyGUI::Widget*> picture;
    std::vector<const MyGUI::ImageBox*> fullPictures;  // across the view: top and bottom rows
    std::vector<const MyGUI::ImageBox*> pictures;      // placed in it: their top row
    std::vector<MyGUI::TextBox*> words;                // the texts the player reads, each shown
    std::vector<const MyGUI::Widget*> insets;          // a dialog's free pictures, drawn
    std::vector<const MyGUI::Widget*> cutOuts;         // its characters, drawn
};

// Whether a widget draws anything: shown, its parents too, not wholly faded.
bool drawn(const MyGUI::Widget* widget)
{
    return widget && widget->getInheritedVisible() && widget->getAlpha() > 0.0f;
}

// The colour a text box draws its words in: an edit box keeps it on its client's text, and its own
// reads as none.
MyGUI::Colour wordsColour(const MyGUI::TextBox* text)
{
    for (const MyGUI::Widget* holder : {static_cast<const MyGUI::Widget*>(text), text->getClientWidget()})
        if (holder && holder->getSubWidgetText())
            return holder->getSubWidgetText()->getTextColour();
    return MyGUI::Colour::Zero;
}

// Whether a text box draws words: shown, its parents too, with a caption.
bool showsWords(const MyGUI::TextBox* text)
{
    return text && text->getInheritedVisible() && !text->getCaption().empty() && text->getAlpha() > 0.5f;
}

Step dialogStep(const DialogCutScene& dialog)
{
    Step step;
    step.picture.push_back(dialog.background);
    for (const ActorView& actor : dialog.actors) {
        step.picture.push_back(actor.image);
        if (drawn(actor.image))
            step.cutOuts.push_back(actor.image);
    }
    for (const MyGUI::ImageBox* image : dialog.imageWidgets) {
        step.picture.push_back(image);
        if (drawn(image))
            step.insets.push_back(image);
        if (image->getVisible() && image->getAlpha() > 0.5f)
            step.pictures.push_back(image);
    }
    const DialogCutSceneParams* definition = dialog.definition();
    if (definition && !definition->BackGroundImg.empty() && definition->BackGroundAlpha > 0.5f)
        step.fullPictures.push_back(dialog.background);
    MyGUI::TextBox* line = dialog.captionText;
    for (MyGUI::TextBox* text : {dialog.nameText, line})
        if (showsWords(text))
            step.words.push_back(text);
    return step;
}

Step novelStep(const NovelCutScene& novel)
{
    Step step;
    step.picture = {novel.background, novel.backgroundImage};
    step.fullPictures.push_back(novel.backgroundImage);
    for (const NovelImage& image : novel.images) {
        step.picture.push_back(image.widget);
        if (image.widget->getVisible() && image.widget->getAlpha() > 0.5f)
            step.pictures.push_back(image.widget);
    }
    // The page's paragraphs: the children of the text holder that are not their outline's copies.
    if (novel.textHolder)
        for (size_t i = 0; i < novel.textHolder->getChildCount(); ++i) {
            auto* text = novel.textHolder->getChildAt(i)->castType<MyGUI::TextBox>(false);
            if (text && wordsColour(text) != MyGUI::Colour::Black && showsWords(text))
                step.words.push_back(text);
        }
    if (showsWords(novel.pageCounter))
        step.words.push_back(novel.pageCounter);
    return step;
}

// Plays every story sequence, one after another, through the game's cutscene state: each is
// asked for as a challenge asks for its intro, and starts when the screen shown leaves. Each
// dialog line is shown whole and each page's pictures have come in before `look` sees the step;
// a confirm then passes it. `eachFrame`, when given, sees every frame of a dialog step's fades and
// moves on the way there. The film is skipped (its captions have their own test).
void walkEveryStory(GameHarness& game, const std::function<void(const Step&)>& look,
                    const std::function<void(const Step&)>& eachFrame = {})
{
    for (const std::string& name : storySequences()) {
        SCOPED_TRACE(name);
        game.session()->cutsceneName = name;
        game.session()->cutsceneRequested = 1;
        game.runFrames(static_cast<int>(1.2f / kFrame));  // the screen's intro
        if (auto* menu = game.stateAs<GS_Menu>())
            game.clickWidget(menu->mainMenu->item(6));  // "Challenge Mode"
        else
            game.tapKey(OIS::KC_ESCAPE);  // back from the screen the last sequence led to
        ASSERT_TRUE(game.runUntil(
            [&] {
                auto* cutscene = game.stateAs<GS_Cutscene>();
                return cutscene && cutscene->name == name;
            },
            600))
            << "in " << (game.state() ? typeid(*game.state()).name() + std::string(" ") + game.state()->name : "no state");
        const GS_Cutscene* cutscene = game.stateAs<GS_Cutscene>();
        int steps = 0;
        while (game.stateAs<GS_Cutscene>() == cutscene) {
            ASSERT_LT(++steps, 100) << "the sequence does not end";
            BasicCutScene* player = cutscene->getPlayer();
            if (!player || dynamic_cast<VideoCutScene*>(player)) {
                game.tapKey(OIS::KC_RETURN);
                game.runFrames(2);
                continue;
            }
            const std::string entry = name + " entry " + std::to_string(cutscene->getCurrentEntry() + 1);
            for (int frame = 0; frame < kSettleFrames; ++frame) {
                game.runFrames(1);
                if (!eachFrame || game.stateAs<GS_Cutscene>() != cutscene || cutscene->getPlayer() != player)
                    continue;
                auto* dialog = dynamic_cast<DialogCutScene*>(player);
                if (!dialog)
                    continue;
                Step step = dialogStep(*dialog);
                step.where = entry + " step " + std::to_string(dialog->actionIndex + 1) + " frame " +
                             std::to_string(frame + 1);
                eachFrame(step);
            }
            if (game.stateAs<GS_Cutscene>() != cutscene || cutscene->getPlayer() != player)
                continue;
            if (auto* dialog = dynamic_cast<DialogCutScene*>(player)) {
                if (dialog->typing) {
                    game.tapKey(OIS::KC_RETURN);  // the whole line at once
                    game.runFrames(2);
                }
                if (game.stateAs<GS_Cutscene>() != cutscene || cutscene->getPlayer() != player)
                    continue;
                Step step = dialogStep(*dialog);
                step.where = entry + " step " + std::to_string(dialog->actionIndex + 1);
                look(step);
                game.tapKey(OIS::KC_RETURN);
            } else if (auto* novel = dynamic_cast<NovelCutScene*>(player)) {
                if (novel->pages.empty()) {
                    game.runFrames(2);
                    continue;
                }
                const uint32_t page = novel->currentPage;
                Step step = novelStep(*novel);
                step.where = entry + " page " + std::to_string(page + 1);
                look(step);
                const NovelPage& shown = novel->pages[page];
                if (shown.timer > 0.0f && !shown.needPress)
                    game.runUntil([&] { return cutscene->getPlayer() != player || novel->currentPage != page; },
                                  static_cast<int>(shown.timer / kFrame) + 100);
                else
                    game.tapKey(OIS::KC_RETURN);
            } else {
                game.runFrames(2);
            }
        }
    }
}

// How many of the columns (0 to 1) of a picture's edge row at `edge` step from the row inside it
// (at edge + inward) by more than that row steps from the next (at edge + 2 inward), by over 8
// levels: the line of a picture's other edge wrapped round onto this one. A picture's own edge
// rows run on as its inside does.
double edgeLine(const Screenshot& shot, int left, int right, int edge, int inward)
{
    int columns = 0, stepping = 0;
    for (int x = std::max(0, left); x < std::min(shot.width(), right); ++x) {
        const Rgb a = shot.at(x, edge), b = shot.at(x, edge + inward), c = shot.at(x, edge + 2 * inward);
        auto step = [](const Rgb& p, const Rgb& q) {
            return std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
        };
        ++columns;
        if (step(a, b) > step(b, c) + 8)
            ++stepping;
    }
    return columns ? static_cast<double>(stepping) / columns : 0.0;
}

// A game at the size from its main menu, once in English and once in Spanish.
void inEachLanguage(unsigned width, unsigned height, const std::function<void(GameHarness&, const std::string& name)>& run)
{
    for (uint32_t language : {0u, 1u}) {
        const std::string name = std::to_string(width) + "x" + std::to_string(height) + "_language" +
                                  std::to_string(language);
        SCOPED_TRACE(name);
        HarnessOptions options;
        options.width = width;
        options.height = height;
        options.frameTime = kFrame;
        options.soundDevice = "no such device";
        options.adjustSettings = [&](GameSettings& settings) { settings.Language = language; };
        GameHarness game(options);
        ASSERT_TRUE(game.enterMainMenu());
        run(game, name);
    }
}

// How many pixels of each inset picture of the step a character draws over: the characters drawn
// alone change them from what is drawn without them.
std::vector<int> insetPixelsUnderCharacters(GameHarness& game, const Step& step)
{
    std::vector<int> covered;
    if (step.insets.empty())
        return covered;
    Screenshot shown(0, 0, {}), bare(0, 0, {}), characters(0, 0, {});
    testsupport::drawnWithOnly(game, {}, shown, bare);
    testsupport::drawnWithOnly(game, step.cutOuts, shown, characters);
    for (const MyGUI::Widget* inset : step.insets) {
        const MyGUI::IntCoord at = inset->getAbsoluteCoord();
        int under = 0;
        for (int y = std::max(0, at.top); y < std::min(bare.height(), at.bottom()); ++y)
            for (int x = std::max(0, at.left); x < std::min(bare.width(), at.right()); ++x)
                under += characters.at(x, y).near(bare.at(x, y), 16) ? 0 : 1;
        covered.push_back(under);
    }
    return covered;
}

// How many of the window's pixels both an inset picture of the step and a character draw, each
// where its picture is opaque: read off the widgets' places and their files, so every frame of a
// fade or a walk can be looked at.
int insetPixelsUnderCharactersByPlace(const Step& step, cutscenetest::PictureOpacity& opacity)
{
    int both = 0;
    for (const MyGUI::Widget* inset : step.insets)
        for (const MyGUI::Widget* character : step.cutOuts) {
            const MyGUI::IntCoord a = inset->getAbsoluteCoord(), b = character->getAbsoluteCoord();
            const int left = std::max(a.left, b.left), right = std::min(a.right(), b.right());
            const int top = std::max(a.top, b.top), bottom = std::min(a.bottom(), b.bottom());
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x)
                    both += opacity.at(inset, x, y) && opacity.at(character, x, y) ? 1 : 0;
        }
    return both;
}

void walkAndMeasure(unsigned width, unsigned height)
{
    inEachLanguage(width, height, [&](GameHarness& game, const std::string& name) {
        int pictures = 0, insets = 0, fadeFrames = 0;
        std::set<std::string> scenesWithInset;
        cutscenetest::PictureOpacity opacity;
        // Every frame of a step's fades and moves: no inset and character meet on any of them.
        const auto eachFrame = [&](const Step& step) {
            if (step.insets.empty() || step.cutOuts.empty())
                return;
            ++fadeFrames;
            EXPECT_EQ(insetPixelsUnderCharactersByPlace(step, opacity), 0) << step.where;
        };
        walkEveryStory(game, [&](const Step& step) {
            SCOPED_TRACE(step.where);
            Screenshot shown(0, 0, {}), picture(0, 0, {});
            testsupport::drawnWithOnly(game, step.picture, shown, picture);
            const int w = picture.width(), h = picture.height();
            for (const MyGUI::ImageBox* full : step.fullPictures) {
                const MyGUI::IntCoord at = full->getAbsoluteCoord();
                if (at.top < 0 || at.bottom() > h || at.height < 8)
                    continue;
                const double top = edgeLine(picture, at.left, at.right(), at.top, 1);
                const double bottom = edgeLine(picture, at.left, at.right(), at.bottom() - 1, -1);
                EXPECT_LE(top, 0.05) << full->getName() << ": a line along the top";
                EXPECT_LE(bottom, 0.05) << full->getName() << ": a line along the bottom";
                ++pictures;
            }
            for (const MyGUI::ImageBox* placed : step.pictures) {
                const MyGUI::IntCoord at = placed->getAbsoluteCoord();
                if (at.top < 0 || at.bottom() > h || at.left < 0 || at.right() > w || at.height < 8)
                    continue;
                EXPECT_LE(edgeLine(picture, at.left, at.right(), at.top, 1), 0.05) << "a line along a picture's top";
                ++pictures;
            }
            // An inset picture stands clear of every character beside it.
            const std::vector<int> covered = insetPixelsUnderCharacters(game, step);
            for (size_t i = 0; i < covered.size(); ++i) {
                const MyGUI::IntCoord at = step.insets[i]->getAbsoluteCoord();
                std::cout << "[ MEASURED ] " << name << ", " << step.where << ", inset at " << at.print() << ": "
                          << covered[i] << " px under a character\n";
                EXPECT_EQ(covered[i], 0) << "a character stands over the inset at " << at.print();
                if (covered[i] > 0)
                    testsupport::keepShot(shown, "story_inset_" + name + "_" + std::to_string(insets));
                ++insets;
                scenesWithInset.insert(step.where.substr(0, step.where.find(" step")));
            }
            // The same by the widgets' places agrees with what was drawn.
            EXPECT_EQ(insetPixelsUnderCharactersByPlace(step, opacity), 0) << "by place";
        }, eachFrame);
        // Every sequence's steps were seen, with their pictures; each of the four scenes with an
        // inset shows it under one line at least (it comes and goes with the lines), and the
        // frames of their fades were looked at.
        EXPECT_GE(pictures, 30);
        EXPECT_GE(scenesWithInset.size(), 4u) << insets << " steps showed an inset";
        EXPECT_GE(fadeFrames, 100) << "frames with an inset and a character both shown";
    });
}

// Every text of every step reads against what is drawn right around its letters (the picture, or
// a panel of the box, or an outline): 4.5:1 or more for nine in ten of the pixels there.
void measureWords(unsigned width, unsigned height)
{
    inEachLanguage(width, height, [&](GameHarness& game, const std::string& name) {
        int texts = 0;
        walkEveryStory(game, [&](const Step& step) {
            SCOPED_TRACE(step.where);
            game.window()->update(false);
            const Screenshot shown = game.screenshot();
            for (MyGUI::TextBox* words : step.words) {
                const std::string caption = words->getCaption().asUTF8();
                SCOPED_TRACE(caption);
                const Screenshot without = testsupport::drawnWithout(game, words);
                const MyGUI::IntCoord area = words->getAbsoluteCoord();
                const testsupport::TextContrast measured =
                    testsupport::textContrast(shown, without, without, testsupport::toRgb(wordsColour(words)), area);
                std::cout << "[ MEASURED ] " << name << ", " << step.where << ", \"" << caption.substr(0, 40)
                          << "\": " << measured << "\n";
                if (measured.tenth < 4.5) {
                    testsupport::keepShot(shown, "story_words_" + name + "_" + std::to_string(texts));
                    testsupport::keepShot(without, "story_words_" + name + "_" + std::to_string(texts) + "_without");
                }
                // Drawn in its own colour, a few pixels to a letter at least.
                const auto characters = std::count_if(caption.begin(), caption.end(), [](char ch) {
                    return ch != ' ' && ch != '\n' && (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
                });
                EXPECT_GE(measured.letters, 4 * characters);
                EXPECT_GE(measured.tenth, 4.5);
                ++texts;
            }
        });
        // Every sequence's texts were seen.
        EXPECT_GE(texts, 40);
    });
}

}  // namespace

TEST(StoryPictures, EveryTextStandsOutFromThePictureAroundItsLettersAt800x600)
{
    measureWords(800, 600);
}

TEST(StoryPictures, EveryTextStandsOutFromThePictureAroundItsLettersAt1280x1024)
{
    measureWords(1280, 1024);
}

TEST(StoryPictures, NoPictureCarriesItsOppositeEdgeNorStandsUnderACharacterAt800x600)
{
    walkAndMeasure(800, 600);
}

TEST(StoryPictures, NoPictureCarriesItsOppositeEdgeNorStandsUnderACharacterAt1280x1024)
{
    walkAndMeasure(1280, 1024);
}

TEST(StoryPictures, NoPictureCarriesItsOppositeEdgeNorStandsUnderACharacterAt1920x1080)
{
    walkAndMeasure(1920, 1080);
}

}  // namespace story_pictures
