// The story's pictures against the rows the players draw them on, on a 1080-row window: a picture
// drawn taller than it is gets magnified and every edge of it soft. The backgrounds and the report's
// pages fill the window; the insets, the characters and the report's pictures are drawn at the
// sizes their scenes give them (run under Xvfb).
#include "CutsceneTestSupport.h"
#include "DialogTestRig.h"

#include "cutscenes/NovelCutScene.h"

#include <MyGUI.h>
#include <Ogre.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace story_picture_rows {

using cutscenetest::shippedSequences;
using dialogtest::DialogRig;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// One picture as a scene draws it: where, which file, on how many rows of the window at most.
struct Drawn {
    std::string where;
    std::string file;
    int rows = 0;
    bool fillsTheWindow = false;
};

void dialogPictures(DialogRig& rig, const CutsceneSequence& sequence, uint32_t entry, const std::string& where,
                    std::vector<Drawn>& drawn)
{
    const DialogCutSceneParams& def = *sequence.entries[entry].dialog();
    std::unique_ptr<DialogCutScene> player = rig.makePlayer(sequence, entry);
    player->loadFile();
    if (!def.BackGroundImg.empty())
        drawn.push_back({where + " background", def.BackGroundImg, player->background->getHeight(), true});
    for (size_t k = 0; k < def.images.size(); ++k)
        drawn.push_back({where + " image " + std::to_string(k + 1), def.images[k].ImgFile,
                         player->imageWidgets[k]->getHeight()});
    // A character is drawn at its pose's size, whichever pose it takes.
    for (const DialogCharacter& character : def.characters)
        for (const CharacterPose& pose : character.poses)
            drawn.push_back({where + " " + character.CharName + " " + pose.Name, pose.Img,
                             static_cast<int>(pose.ImgSize.y)});
}

void novelPictures(DialogRig& rig, const std::string& name, uint32_t entry, const std::string& where,
                   std::vector<Drawn>& drawn)
{
    NovelCutScene player(nullptr, nullptr, nullptr, rig.engine.gui(), nullptr, "", false, entry, &rig.session);
    player.setSequenceName(name);
    player.loadFile();
    player.play();
    ASSERT_EQ(player.state, CUTSCENE_PLAYING) << where;
    for (uint32_t page = 0; page < player.pages.size(); ++page) {
        player.currentPage = page;
        player.pageTimer = 0.0f;
        player.showPage();
        const std::string at = where + " page " + std::to_string(page + 1);
        drawn.push_back({at, player.pages[page].backgroundFile, player.backgroundImage->getHeight(), true});
        // The page's pictures as they grow in, to their largest.
        std::map<const MyGUI::ImageBox*, int> tallest;
        for (int frame = 0; frame < 180 && player.currentPage == page; ++frame) {
            for (const NovelImage& image : player.images)
                if (image.widget->getVisible())
                    tallest[image.widget] = std::max(tallest[image.widget], image.widget->getHeight());
            player.update(1.0f / 60.0f, nullptr, nullptr, nullptr);
        }
        for (const auto& [widget, rows] : tallest)
            drawn.push_back({at + " picture", widget->_getTextureName(), rows});
    }
}

}  // namespace

// Every picture that a shipped scene names has at least the rows it covers on a 1920 x 1080
// window: the backgrounds and the report's pages all 1080 of them.
TEST(StoryPictureRows, NoPictureIsDrawnOnMoreRowsThanItHas)
{
    DialogRig rig(kWidth, kHeight);
    std::vector<Drawn> drawn;
    for (const std::string& name : shippedSequences()) {
        SCOPED_TRACE(name);
        CutsceneSequence sequence;
        ASSERT_TRUE(sequence.loadSequenceIni(name, 2, nullptr)) << name;
        for (uint32_t entry = 0; entry < sequence.entries.size(); ++entry) {
            const std::string where = name + " entry " + std::to_string(entry + 1);
            if (sequence.entries[entry].type == 3) {
                dialogPictures(rig, sequence, entry, where, drawn);
            } else if (sequence.entries[entry].type == 2) {
                ASSERT_NO_FATAL_FAILURE(novelPictures(rig, name, entry, where, drawn));
            }
        }
    }

    int fullScreen = 0;
    for (const Drawn& picture : drawn) {
        SCOPED_TRACE(picture.where);
        Ogre::Image image;
        ASSERT_NO_THROW(image.load(picture.file, Ogre::RGN_DEFAULT)) << picture.file;
        const int rows = static_cast<int>(image.getHeight());
        std::cout << "[ MEASURED ] " << picture.where << ": " << picture.file << " has " << rows << " rows, drawn on "
                  << picture.rows << "\n";
        if (picture.fillsTheWindow) {
            ++fullScreen;
            EXPECT_EQ(picture.rows, kHeight) << picture.file << " fills the window";
        }
        EXPECT_GE(rows, picture.rows) << picture.file << " is magnified " << float(picture.rows) / float(rows)
                                      << " times";
    }
    EXPECT_GE(fullScreen, 9) << "the six backgrounds and the report's three pages were seen";
}

}  // namespace story_picture_rows
