// The shipped story played through as a player clicks through it, in every language (run under
// Xvfb):
// - every time the dialog player waits for a click, the box shows a line someone speaks, under a
//   name that is no English word. A step that waits on its own (a picture fading in, an actor
//   walking on) before the first line leaves the box empty under the placeholder name, and the
//   player waits without knowing why;
// - every click on a whole line brings the next line or ends the scene: a step without words
//   that waits for a click of its own leaves the old line up, and the click feels dead;
// - no line is passed before it was shown whole, though a click comes while each one types;
// - every line, shown whole, fits the caption's box above the cog in a font no smaller than the
//   speaker's name.
#include "CutsceneTestSupport.h"
#include "DialogTestRig.h"

#include "core/BinaryIO.h"
#include "core/PlayerProfile.h"

#include <MyGUI.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace story_steps {

using cutscenetest::shippedSequences;
using dialogtest::DialogRig;

namespace {

uint32_t shippedLanguageCount()
{
    testsupport::ScopedWorkDir cwd(testsupport::gameTreeDir() + "/Bin/Game");
    PlayerProfile profile("", nullptr);  // no name: reads the tables, touches no profile file
    EXPECT_TRUE(profile.tablesLoaded());
    return profile.getLanguageCount();
}

// The story's speakers, by the names their plates show: names that read the same in English and
// Spanish, where "Commander", "Pilot" or "Engineer" were English words to a Spanish player.
const std::string kSpeakers[] = {"Vidal", "Kato", "Ibarra"};

// The player waiting for a click on the step at its actionIndex, whatever it typed shown whole.
struct Wait {
    const std::string& sequence;
    const DialogCutSceneParams& scene;
    DialogCutScene& player;
    int click;  // clicks already given in this scene
};

// Plays every dialog scene of every shipped sequence, read from the cache the data builder made
// as the game reads it, in every language: a click comes while each line types, at each wait for a
// click `look` sees the player, then Return is tapped. Each scene must end after its last click. Returns the scenes played.
int walkEveryDialogScene(DialogRig& rig, const std::function<void(const Wait&)>& look)
{
    int clicksWhileTyping = 0;
    const uint32_t languages = shippedLanguageCount();
    EXPECT_GT(languages, 0u);
    const std::vector<std::string> names = shippedSequences();
    EXPECT_GE(names.size(), 6u);

    int scenesPlayed = 0;
    for (const std::string& name : names) {
        BinaryReader in;
        EXPECT_TRUE(in.open(testsupport::gameTreeDir() + "/Data/System/" + name + ".ZVN")) << name;
        CutsceneSequence sequence;
        EXPECT_TRUE(sequence.readSequenceCache(in, name, languages, nullptr)) << name;

        for (uint32_t index = 0; index < sequence.entries.size(); ++index) {
            if (sequence.entries[index].type != cutscene_types::Dialog)
                continue;
            const DialogCutSceneParams& scene = *sequence.entries[index].dialog();
            const uint32_t actionCount = static_cast<uint32_t>(scene.actions.size());
            for (uint32_t language = 0; language < languages; ++language) {
                SCOPED_TRACE(name + " scene " + std::to_string(index + 1) + " language " + std::to_string(language));
                rig.settings.Language = language;
                std::unique_ptr<DialogCutScene> player = rig.makePlayer(sequence, index);
                player->loadFile();
                player->play();

                int clicks = 0;
                std::set<uint32_t> linesRead;  // the phrases shown whole at a wait
                // Each click passes one step at least; a scene needs at most one click per action.
                while (clicks <= static_cast<int>(actionCount) && player->state == CUTSCENE_PLAYING) {
                    // A click while a line types, a few letters in: it passes nothing, and the line
                    // goes on typing to its end (the walk would miss the line it passed).
                    const uint32_t typingStep = player->actionIndex;
                    for (int f = 0; f < 5000 && player->typing && player->state == CUTSCENE_PLAYING; ++f) {
                        if (f == 3) {
                            rig.engine.mouse.press(OIS::MB_Left);
                            rig.step(*player);
                            rig.engine.mouse.release(OIS::MB_Left);
                            ++clicksWhileTyping;
                            EXPECT_EQ(player->actionIndex, typingStep) << "a click while the line typed passed it";
                        }
                        rig.step(*player);
                    }
                    if (player->typing) {
                        ADD_FAILURE() << "a caption never finished";
                        break;
                    }
                    if (player->actionIndex >= actionCount)
                        break;  // the list ran out: the scene ends by itself
                    SCOPED_TRACE("waiting on action " + std::to_string(player->actionIndex + 1) + " of type " +
                                 std::to_string(scene.actions[player->actionIndex]->type));
                    for (uint32_t k = player->actionIndex + 1; k-- > 0;)
                        if (scene.actions[k]->type == DialogActionType::Phrase) {
                            linesRead.insert(k);
                            break;
                        }
                    look(Wait{name, scene, *player, clicks});
                    rig.tap(*player);
                    ++clicks;
                }
                for (int f = 0; f < 600 && player->state == CUTSCENE_PLAYING; ++f)
                    rig.step(*player);
                EXPECT_EQ(player->state, CUTSCENE_FINISHED);
                // No line was passed by a click before it was read.
                const auto phrases = std::count_if(scene.actions.begin(), scene.actions.end(), [](const auto& a) {
                    return a->type == DialogActionType::Phrase;
                });
                EXPECT_EQ(static_cast<long>(linesRead.size()), static_cast<long>(phrases));
                EXPECT_GT(clicks, 0) << "a scene that never waits for a click shows nothing long enough to read";
                ++scenesPlayed;
            }
        }
    }
    // Most lines type for longer than the few frames before their click.
    EXPECT_GE(clicksWhileTyping, 40);
    return scenesPlayed;
}

// The font a text box draws its words in: an edit box keeps them on its client, and its own text
// names none.
std::string fontOf(const MyGUI::TextBox* text)
{
    for (const MyGUI::Widget* holder : {static_cast<const MyGUI::Widget*>(text), text->getClientWidget()})
        if (holder && holder->getSubWidgetText())
            return holder->getSubWidgetText()->getFontName();
    return "";
}

}  // namespace

TEST(StorySteps, EveryWaitForAClickShowsASpokenLineUnderASpeakersName)
{
    DialogRig rig;
    std::set<std::string> speakersSeen;
    const int scenesPlayed = walkEveryDialogScene(rig, [&](const Wait& wait) {
        EXPECT_TRUE(wait.player.dialogBox->getVisible());
        // A name, not a rank: the plate reads the same in every language.
        const std::string speaker = wait.player.nameText->getCaption().asUTF8();
        EXPECT_NE(std::find(std::begin(kSpeakers), std::end(kSpeakers), speaker), std::end(kSpeakers))
            << "the plate shows \"" << speaker << "\"";
        speakersSeen.insert(speaker);
        EXPECT_FALSE(wait.player.captionText->getCaption().empty());
    });
    // Every sequence but the film holds dialog scenes; the ending holds two.
    EXPECT_GE(scenesPlayed, 7 * static_cast<int>(shippedLanguageCount()));
    EXPECT_EQ(speakersSeen.size(), std::size(kSpeakers));
}

TEST(StorySteps, EveryClickOnAWholeLineBringsTheNextLineOrEndsTheScene)
{
    DialogRig rig;
    std::string shown;  // what the box shows: the name on the plate and the line
    int clicks = 0, dead = 0;
    std::set<std::string> deadIn;
    const int scenesPlayed = walkEveryDialogScene(rig, [&](const Wait& wait) {
        const std::string line =
            wait.player.nameText->getCaption().asUTF8() + ": " + wait.player.captionText->getCaption().asUTF8();
        if (wait.click > 0) {
            // The click before this wait found `shown` whole.
            ++clicks;
            if (line == shown) {
                ++dead;
                deadIn.insert(wait.sequence);
            }
            EXPECT_NE(line, shown) << "a click on the whole line left it up, and the scene waits for another";
        }
        shown = line;
    });
    std::cout << "[ MEASURED ] " << dead << " of " << clicks
              << " clicks on a whole line that did not end a scene left it up, in";
    for (const std::string& name : deadIn)
        std::cout << " " << name;
    std::cout << "\n";
    EXPECT_GE(scenesPlayed, 7 * static_cast<int>(shippedLanguageCount()));
    EXPECT_GE(clicks, 30);
}

TEST(StorySteps, EveryLineFitsItsBoxAboveTheCogInAFontNoSmallerThanTheSpeakersName)
{
    DialogRig rig;
    int lines = 0, tallest = 0, room = 0;
    std::string font;
    walkEveryDialogScene(rig, [&](const Wait& wait) {
        const DialogCutScene& player = wait.player;
        MyGUI::EditBox* caption = player.captionText;
        SCOPED_TRACE(caption->getCaption().asUTF8());
        const std::string lineFontName = fontOf(caption), nameFontName = fontOf(player.nameText);
        MyGUI::IFont* lineFont = MyGUI::FontManager::getInstance().getByName(lineFontName);
        MyGUI::IFont* nameFont = MyGUI::FontManager::getInstance().getByName(nameFontName);
        ASSERT_NE(lineFont, nullptr) << lineFontName;
        ASSERT_NE(nameFont, nullptr) << nameFontName;
        EXPECT_GE(lineFont->getDefaultHeight(), nameFont->getDefaultHeight())
            << "the line in " << lineFontName << ", the name in " << nameFontName;

        // The words, wrapped to the box, stand inside it and end above the cog, which shows at
        // the box's bottom right once the line is whole.
        const MyGUI::IntSize text = caption->getTextSize();
        const MyGUI::IntCoord box = caption->getCoord();
        EXPECT_TRUE(player.continueMark->getVisible());
        EXPECT_LE(text.width, box.width);
        EXPECT_LE(box.top + text.height, player.continueMark->getTop())
            << text.height << " px of text from " << box.top;
        EXPECT_LE(text.height, box.height);
        tallest = std::max(tallest, text.height);
        room = player.continueMark->getTop() - box.top;
        font = lineFontName;
        ++lines;
    });
    std::cout << "[ MEASURED ] " << lines << " lines in " << font << ", the tallest " << tallest << " px high, of "
              << room << " px above the cog\n";
    EXPECT_GE(lines, 40);
}

}  // namespace story_steps
