// The campaign's dialog scenes as a player goes through them (run under Xvfb): whoever speaks a
// line and is one of the scene's characters stands in view while the line shows.
#include "CutsceneTestSupport.h"
#include "DialogTestRig.h"

#include <MyGUI.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace dialog_portraits {

using dialogtest::DialogRig;

namespace {

constexpr float kFrame = 1.0f / 30.0f;

// Frames of play that no check looks at are not drawn: drawing them is most of the cost of
// this long play, and what is checked is where the GUI holds the actors.
void runFor(DialogRig& rig, DialogCutScene& player, float seconds)
{
    for (float t = 0.0f; t < seconds; t += kFrame)
        rig.step(player, kFrame);
}

// Return down for one frame, up for the next, as DialogRig::tap does, nothing drawn.
void confirm(DialogRig& rig, DialogCutScene& player)
{
    rig.engine.keyboard.press(OIS::KC_RETURN);
    rig.step(player, kFrame);
    rig.engine.keyboard.release(OIS::KC_RETURN);
    rig.step(player, kFrame);
}

// Plays the scene on from where it stands up to the phrase at `phrase`: before each confirm the player waits `pause`
// seconds once the line is typed out (0: confirms at once, the typing skipped too). Then the
// scene runs two seconds of frames on its own, and one more that is drawn.
bool playToPhrase(DialogRig& rig, DialogCutScene& player, uint32_t phrase, float pause)
{
    for (int step = 0; step < 200 && player.actionIndex < phrase; ++step) {
        if (player.state != CUTSCENE_PLAYING)
            return false;
        if (pause > 0.0f) {
            for (int i = 0; i < 900 && player.typing; ++i)
                rig.step(player, kFrame);
            runFor(rig, player, pause);
        }
        confirm(rig, player);
    }
    if (player.actionIndex != phrase)
        return false;
    runFor(rig, player, 2.0f);
    rig.frame(player, kFrame);
    return true;
}

// Why the speaker of the phrase does not show; "" when it shows or is none of the characters.
std::string missingSpeaker(const DialogCutScene& player, const DialogCutSceneParams& scene,
                           const DialogAction_PhraseParam& phrase)
{
    const MyGUI::IntSize view = MyGUI::RenderManager::getInstance().getViewSize();
    for (uint32_t c = 0; c < scene.characters.size(); ++c) {
        if (scene.characters[c].CharName != phrase.PhraseName)
            continue;
        const MyGUI::ImageBox* image = player.actors.at(c).image;
        if (!image->getInheritedVisible())
            return "hidden";
        if (image->getAlpha() < 0.9f)
            return "at alpha " + std::to_string(image->getAlpha());
        if (player.actors[c].pose == 0)
            return "no pose";
        // Most of the picture in the view.
        const MyGUI::IntCoord at = image->getAbsoluteCoord();
        const int seenWidth = std::min(at.right(), view.width) - std::max(at.left, 0);
        const int seenHeight = std::min(at.bottom(), view.height) - std::max(at.top, 0);
        if (seenWidth * 2 < at.width || seenHeight * 2 < at.height)
            return "out of view at " + at.print();
        return "";
    }
    return "";
}

}  // namespace

static void expectEverySpeakerSeen(int width, int height)
{
    DialogRig rig(width, height);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    int checked = 0;
    for (const std::string& name : cutscenetest::campaignSequenceNames()) {
        // How many entries there are, and which are dialog scenes.
        CutsceneSequence outline;
        ASSERT_TRUE(outline.loadSequenceIni(name, 2, nullptr)) << name;
        for (uint32_t entry = 0; entry < outline.entries.size(); ++entry) {
            if (outline.entries[entry].type != cutscene_types::Dialog)
                continue;
            const auto& actions = outline.entries[entry].dialog()->actions;
            std::vector<uint32_t> phrases;
            for (uint32_t k = 0; k < actions.size(); ++k)
                if (actions[k]->type == DialogActionType::Phrase)
                    phrases.push_back(k);
            // A reader goes through the scene once, reading each line before pressing on; a player
            // who presses on as soon as the scene lets them is started afresh for each line, so
            // that every line is reached in a hurry.
            for (float pause : {1.5f, 0.0f}) {
                // A fresh definition: the actions keep their timers once run.
                std::unique_ptr<CutsceneSequence> sequence;
                std::unique_ptr<DialogCutScene> player;
                for (uint32_t k : phrases) {
                    SCOPED_TRACE(testing::Message() << name << " scene " << entry + 1 << " action " << k + 1
                                                    << (pause > 0.0f ? " read" : " hurried"));
                    if (!player || pause == 0.0f) {
                        player.reset();
                        sequence = std::make_unique<CutsceneSequence>();
                        ASSERT_TRUE(sequence->loadSequenceIni(name, 2, &rig.sounds));
                        player = rig.makePlayer(*sequence, entry);
                        player->loadFile();
                        player->play();
                    }
                    const DialogCutSceneParams& scene = *sequence->entries[entry].dialog();
                    ASSERT_TRUE(playToPhrase(rig, *player, k, pause));
                    const auto& phrase = static_cast<const DialogAction_PhraseParam&>(*scene.actions[k]);
                    // A move longer than those two seconds may still bring the speaker in:
                    // frames go on while the speaker is not seen, for five seconds more at most.
                    std::string missing = missingSpeaker(*player, scene, phrase);
                    for (float t = 0.0f; !missing.empty() && player->actionIndex == k && t < 5.0f; t += kFrame) {
                        rig.frame(*player, kFrame);
                        missing = missingSpeaker(*player, scene, phrase);
                    }
                    EXPECT_EQ(missing, "") << phrase.PhraseName;
                    if (name == "Cs_Foundry_In" && phrase.PhraseName == "Vidal")
                        testsupport::keepShot(rig.engine.screenshot(),
                              "dialog_foundry_" + size + "_action" + std::to_string(k + 1) +
                                  (pause > 0.0f ? "_read" : "_hurried"));
                    ++checked;
                }
            }
        }
    }
    // Every campaign scene has lines; a reader that found none would prove nothing.
    EXPECT_GE(checked, 40);
}

TEST(DialogPortraits, EverySpeakerWhoIsACharacterOfTheSceneIsSeenWhileSpeaking800x600)
{
    expectEverySpeakerSeen(800, 600);
}

TEST(DialogPortraits, EverySpeakerWhoIsACharacterOfTheSceneIsSeenWhileSpeaking1280x1024)
{
    expectEverySpeakerSeen(1280, 1024);
}

}  // namespace dialog_portraits
