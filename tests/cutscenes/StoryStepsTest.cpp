// The shipped story played through as a player clicks through it: every time the dialog player
// waits for a click, the box shows a line someone speaks, under a name that is no English word. A
// step that waits on its own (a picture fading in, an actor walking on) before the first line
// leaves the box empty under the placeholder name, and the player waits without knowing why (run
// under Xvfb).
#include "CutsceneTestSupport.h"
#include "DialogTestRig.h"

#include "core/BinaryIO.h"
#include "core/PlayerProfile.h"

#include <MyGUI.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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

}  // namespace

TEST(StorySteps, EveryWaitForAClickShowsASpokenLineUnderASpeakersName)
{
    DialogRig rig;
    const uint32_t languages = shippedLanguageCount();
    ASSERT_GT(languages, 0u);
    const std::vector<std::string> names = shippedSequences();
    ASSERT_GE(names.size(), 6u);

    int scenesPlayed = 0;
    std::set<std::string> speakersSeen;
    for (const std::string& name : names) {
        // The cache the data builder made, read as the game reads it.
        BinaryReader in;
        ASSERT_TRUE(in.open(testsupport::gameTreeDir() + "/Data/System/" + name + ".ZVN")) << name;
        CutsceneSequence sequence;
        ASSERT_TRUE(sequence.readSequenceCache(in, name, languages, nullptr)) << name;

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

                int waits = 0;
                // Each click passes one step; a scene needs at most one click per action.
                for (uint32_t clicks = 0; clicks <= actionCount && player->state == CUTSCENE_PLAYING; ++clicks) {
                    for (int f = 0; f < 5000 && player->typing && player->state == CUTSCENE_PLAYING; ++f)
                        rig.step(*player);
                    ASSERT_FALSE(player->typing) << "a caption never finished";
                    if (player->actionIndex >= actionCount)
                        break;  // the list ran out inside a chain: the scene ends by itself
                    // The player now waits for a click on the step at actionIndex.
                    ++waits;
                    const BasicActionParams& step = *scene.actions[player->actionIndex];
                    SCOPED_TRACE("waiting on action " + std::to_string(player->actionIndex + 1) + " of type " +
                                 std::to_string(step.type));
                    EXPECT_TRUE(player->dialogBox->getVisible());
                    // A name, not a rank: the plate reads the same in every language.
                    const std::string speaker = player->nameText->getCaption().asUTF8();
                    EXPECT_NE(std::find(std::begin(kSpeakers), std::end(kSpeakers), speaker), std::end(kSpeakers))
                        << "the plate shows \"" << speaker << "\"";
                    speakersSeen.insert(speaker);
                    EXPECT_FALSE(player->captionText->getCaption().empty());
                    rig.tap(*player);
                }
                for (int f = 0; f < 600 && player->state == CUTSCENE_PLAYING; ++f)
                    rig.step(*player);
                EXPECT_EQ(player->state, CUTSCENE_FINISHED);
                EXPECT_GT(waits, 0) << "a scene that never waits for a click shows nothing long enough to read";
                ++scenesPlayed;
            }
        }
    }
    // Every sequence but the film holds dialog scenes; the ending holds two.
    EXPECT_GE(scenesPlayed, 7 * static_cast<int>(languages));
    EXPECT_EQ(speakersSeen.size(), std::size(kSpeakers));
}

}  // namespace story_steps
