// The story's pictures keep their own proportions at every window shape: a scene's background and a
// report page's picture cover the window, cropped rather than stretched, whatever picture the page
// before showed, and a page's picture fits its box (run under Xvfb).
#include "CutsceneTestSupport.h"
#include "DialogTestRig.h"

#include "cutscenes/NovelCutScene.h"

#include <MyGUI.h>
#include <Ogre.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace story_picture_shapes {

using dialogtest::DialogRig;
using testsupport::Rgb;
using testsupport::Screenshot;

namespace {

struct WindowSize {
    int width, height;
};
// 4:3 at the smallest window, 5:4 and 16:9.
constexpr WindowSize kSizes[] = {{800, 600}, {1280, 1024}, {1920, 1080}};

// The bounding box of the pixels of the rows above `belowRow` that pass `test`.
MyGUI::IntRect boundsWhere(const Screenshot& shot, int belowRow, const std::function<bool(const Rgb&)>& test)
{
    MyGUI::IntRect box(shot.width(), shot.height(), -1, -1);
    for (int y = 0; y < std::min(belowRow, shot.height()); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (test(shot.at(x, y))) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// Width over height of what the box holds, 0 for nothing.
double roundness(const MyGUI::IntRect& box)
{
    return box.right < box.left ? 0.0 : double(box.width() + 1) / double(box.height() + 1);
}

// The command room's radar, the outermost of the green rings on its screen (the sweep line lies
// inside it); the console's green lamps lie in the picture's bottom quarter, below where it is looked for.
bool radarGreen(const Rgb& p) { return p.g > 140 && p.g > p.r + 60 && p.g > p.b + 20; }

const char* const kCommandRoom = "st_bg_command.jpg";

void expectRound(const Screenshot& shot, const std::string& what, const MyGUI::IntRect& box, int atLeast)
{
    const double ratio = roundness(box);
    std::cout << "[ MEASURED ] " << what << ": " << box.width() + 1 << " x " << box.height() + 1 << " px, " << ratio
              << "\n";
    if (ratio < 0.97 || ratio > 1.03)
        playertest::CutsceneEngine::keep(shot, "shape_" + what);
    EXPECT_GE(box.height() + 1, atLeast) << what << ": the round thing was found";
    EXPECT_GE(ratio, 0.97) << what << " is squeezed across";
    EXPECT_LE(ratio, 1.03) << what << " is stretched across";
}

std::unique_ptr<NovelCutScene> startPage(DialogRig& rig, const std::string& keys, size_t pages = 1)
{
    rig.engine.writeSequence("Shapes", "[Sequence]\nnum_Cutscenes = 1\n[CutScene_1]\nCutScene_Type = 2\nnum_Pages = " +
                                           std::to_string(pages) + "\n" + keys);
    auto player = std::make_unique<NovelCutScene>(nullptr, nullptr, nullptr, rig.engine.gui(), nullptr, "", false, 0,
                                                  &rig.session);
    player->setSequenceName("Shapes");
    player->loadFile();
    player->play();
    return player;
}

}  // namespace

// The radar's rings are round in the command room's picture: a scene shows them round behind its
// speakers, and a report page that shows the picture does too, at every window shape.
TEST(StoryPictureShapes, ARoundThingInABackgroundOrAReportPageIsDrawnRound)
{
    for (const WindowSize size : kSizes) {
        const std::string at = std::to_string(size.width) + "x" + std::to_string(size.height);
        SCOPED_TRACE(at);
        DialogRig rig(size.width, size.height);
        {
            std::unique_ptr<CutsceneSequence> sequence =
                rig.loadSequence("Room", std::string("[Sequence]\nnum_Cutscenes = 1\n[CutScene_1]\nCutScene_Type = 3\n"
                                                     "BackGroundImg = \"") +
                                             kCommandRoom + "\"\nBackGroundAlpha = 1\nNum_Action = 0\n");
            std::unique_ptr<DialogCutScene> scene = rig.makePlayer(*sequence, 0);
            scene->loadFile();
            scene->play();
            rig.frame(*scene);
            const Screenshot shot = rig.engine.screenshot();
            expectRound(shot, "scene_" + at, boundsWhere(shot, size.height * 3 / 4, radarGreen), size.height / 3);
        }
        std::unique_ptr<NovelCutScene> page = startPage(rig, std::string("Page_1_BGimg = \"") + kCommandRoom + "\"\n");
        page->update(1.0f / 60.0f, nullptr, nullptr, nullptr);
        rig.engine.render();
        const Screenshot shot = rig.engine.screenshot();
        expectRound(shot, "page_" + at, boundsWhere(shot, size.height * 3 / 4, radarGreen), size.height / 3);
    }
}

// A page's picture sized as a share of the window (a fifth of its height, 0.15 of its width) is
// drawn in its own proportions inside that box: the round reactor stays round, at its box's full
// height where the box is wider than tall and its full width where it is narrower, and in the middle
// of the box as the alignment asks.
TEST(StoryPictureShapes, APagesPictureFitsItsBoxInItsOwnProportions)
{
    for (const WindowSize size : kSizes) {
        const std::string at = std::to_string(size.width) + "x" + std::to_string(size.height);
        SCOPED_TRACE(at);
        DialogRig rig(size.width, size.height);
        std::unique_ptr<NovelCutScene> page =
            startPage(rig, "Num_Images = 1\nImage_1_File = vt_novel_reactor.png\nImage_1_RelativeSize = true\n"
                           "Image_1_Size = \"0.15 0.2\"\nImage_1_TAlign = 5\nImage_1_TAlpha = 1\n"
                           "Image_1_Colour = \"1 1 1\"\nImage_1_Show = true\n");
        page->update(1.0f / 60.0f, nullptr, nullptr, nullptr);
        rig.engine.render();
        const Screenshot shot = rig.engine.screenshot();
        // On a page without a picture of its own, whatever differs from the corner is the reactor.
        const Rgb empty = shot.at(0, 0);
        const MyGUI::IntRect box =
            boundsWhere(shot, size.height, [&](const Rgb& p) { return !p.near(empty, 16); });
        const int boxWidth = static_cast<int>(size.width * 0.15f), boxHeight = static_cast<int>(size.height * 0.2f);
        expectRound(shot, "reactor_" + at, box, std::min(boxWidth, boxHeight) * 9 / 10);
        EXPECT_LE(box.width() + 1, boxWidth);
        EXPECT_LE(box.height() + 1, boxHeight);
        EXPECT_GE(std::max(box.width() + 1, box.height() + 1), std::min(boxWidth, boxHeight) * 95 / 100)
            << "the picture fills its box one way";
        EXPECT_NEAR((box.left + box.right) / 2.0, size.width / 2.0, 3.0);
        EXPECT_NEAR((box.top + box.bottom) / 2.0, size.height / 2.0, 3.0);
    }
}

// Every picture the shipped report pages show, at every size its key frames give it, is drawn in
// the proportions of its file (the squad's badge among them).
TEST(StoryPictureShapes, TheShippedPagesPicturesKeepTheirProportions)
{
    for (const WindowSize size : kSizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        DialogRig rig(size.width, size.height);
        int seen = 0;
        for (const std::string& name : cutscenetest::shippedSequences()) {
            CutsceneSequence sequence;
            ASSERT_TRUE(sequence.loadSequenceIni(name, 2, nullptr)) << name;
            for (uint32_t entry = 0; entry < sequence.entries.size(); ++entry) {
                if (sequence.entries[entry].type != 2)
                    continue;
                NovelCutScene player(nullptr, nullptr, nullptr, rig.engine.gui(), nullptr, "", false, entry,
                                     &rig.session);
                player.setSequenceName(name);
                player.loadFile();
                player.play();
                for (uint32_t page = 0; page < player.pages.size(); ++page) {
                    player.currentPage = page;
                    player.pageTimer = 0.0f;
                    player.showPage();
                    for (int frame = 0; frame < 120 && player.currentPage == page; ++frame) {
                        for (const NovelImage& image : player.images) {
                            if (!image.widget->getVisible() || image.widget->getHeight() < 16)
                                continue;
                            const MyGUI::IntSize file = pictureSize(image.widget->_getTextureName());
                            ASSERT_GT(file.height, 0) << image.widget->_getTextureName();
                            const double drawn = double(image.widget->getWidth()) / image.widget->getHeight();
                            const double own = double(file.width) / file.height;
                            EXPECT_NEAR(drawn / own, 1.0, 0.03)
                                << name << " page " << page + 1 << ": " << image.widget->_getTextureName() << " drawn "
                                << image.widget->getWidth() << " x " << image.widget->getHeight();
                            ++seen;
                        }
                        player.update(1.0f / 60.0f, nullptr, nullptr, nullptr);
                    }
                }
            }
        }
        EXPECT_GT(seen, 100) << "the report's pictures were seen";
    }
}

namespace {

// A picture that says where each of its texels lies: red grows across it, green down it, and blue
// names the picture.
struct PlacePicture {
    int width, height, mark;
    std::string name() const { return "place_" + std::to_string(width) + "x" + std::to_string(height) + ".png"; }
    Rgb at(double u, double v) const
    {
        auto level = [](double share) { return std::clamp(static_cast<int>(256.0 * share), 0, 255); };
        return {level(u / width), level(v / height), mark};
    }
};

void makePlacePicture(const PlacePicture& picture)
{
    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    if (textures.resourceExists(picture.name(), Ogre::RGN_DEFAULT))
        return;
    Ogre::Image image(Ogre::PF_BYTE_RGB, picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const Rgb c = picture.at(x + 0.5, y + 0.5);
            image.setColourAt(Ogre::ColourValue(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f), x, y, 0);
        }
    textures.loadImage(picture.name(), Ogre::RGN_DEFAULT, image, Ogre::TEX_TYPE_2D, 0);
}

// How many of a grid of the window's pixels do not show what `picture` shows there when its middle
// covers the window in its own proportions; the first such pixel goes to `first`.
int pixelsOffThePicture(const Screenshot& shot, const PlacePicture& picture, std::string& first)
{
    const MyGUI::IntSize shown = fittedSize({picture.width, picture.height}, {shot.width(), shot.height()});
    const double left = (picture.width - shown.width) / 2.0, top = (picture.height - shown.height) / 2.0;
    int off = 0;
    for (int i = 1; i < 10; ++i)
        for (int j = 1; j < 10; ++j) {
            const int x = shot.width() * i / 10, y = shot.height() * j / 10;
            const Rgb want = picture.at(left + (x + 0.5) * shown.width / shot.width(),
                                        top + (y + 0.5) * shown.height / shot.height());
            const Rgb drawn = shot.at(x, y);
            if (drawn.near(want, 5))
                continue;
            if (off++ == 0) {
                std::ostringstream where;
                where << "(" << x << ", " << y << ") drawn " << drawn << ", the picture's middle has " << want;
                first = where.str();
            }
        }
    return off;
}

}  // namespace

// Pages whose backgrounds differ in size, in either order: each page shows its own picture's
// middle over the whole window, neither cut short nor stretched, whatever the page before showed.
TEST(StoryPictureShapes, APagesBackgroundShowsItsOwnMiddleWhateverThePageBeforeShowed)
{
    const PlacePicture wide{1920, 1080, 40}, square{1024, 768, 130}, small{640, 480, 220};
    const std::vector<std::vector<PlacePicture>> orders = {{wide, square, small}, {small, square, wide}};
    for (const WindowSize size : {kSizes[0], kSizes[2]}) {
        DialogRig rig(size.width, size.height);
        for (const std::vector<PlacePicture>& order : orders) {
            std::string keys;
            for (size_t p = 0; p < order.size(); ++p) {
                makePlacePicture(order[p]);
                const std::string page = "Page_" + std::to_string(p + 1);
                keys += page + "_Timer = 0.5\n" + page + "_BGimg = \"" + order[p].name() + "\"\n";
            }
            std::unique_ptr<NovelCutScene> player = startPage(rig, keys, order.size());
            for (size_t p = 0; p < order.size(); ++p) {
                const std::string at = std::to_string(size.width) + "x" + std::to_string(size.height) + " page " +
                                       std::to_string(p + 1) + ", " + order[p].name();
                SCOPED_TRACE(at);
                for (int f = 0; f < 120 && player->currentPage < p; ++f)
                    player->update(1.0f / 60.0f, nullptr, nullptr, nullptr);
                ASSERT_EQ(player->currentPage, p) << "the timed page turned";
                rig.engine.render();
                const Screenshot shot = rig.engine.screenshot();
                std::string first;
                const int off = pixelsOffThePicture(shot, order[p], first);
                if (off > 0)
                    playertest::CutsceneEngine::keep(shot, "page_middle_" + std::to_string(size.width) + "_" +
                                                               std::to_string(p + 1) + "_" + order[p].name());
                EXPECT_EQ(off, 0) << "of 81 pixels looked at; first " << first;
            }
        }
    }
}

}  // namespace story_picture_shapes
