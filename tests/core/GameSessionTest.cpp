/*
 * Tests GameSession's handling of profile, campaign, game mode, challenge and cutscene choices
 * against small files written into temporary game trees. writeCatalogue builds a one-tier binary
 * campaign catalogue whose per-language text blocks must match the language count the profile
 * reads from the mode table GMode.Dat. SessionFixture therefore creates a profile, then writes the
 * catalogue for that count, then loads campaign "TcData", in that order. Tests set challenge
 * records, skip flags and cutscene requests directly and check which intro or outro is requested
 * or queued. Others check that recreating a profile, reloading a campaign or destroying the
 * session saves progress under the right name, and that a refused catalogue is reported once on
 * the terminal but at every load in the log.
 */
#include "core/BinaryIO.h"
#include "core/CampaignData.h"
#include "core/GameSession.h"
#include "core/GameSettings.h"
#include "core/PlayerProfile.h"
#include "core/RandomGenerator.h"
#include "support/LogCapture.h"
#include "support/StderrCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace game_session {

using testsupport::ScopedWorkDir;
using testsupport::TempGameTree;

namespace {
// The intro and outro cutscene names written for a challenge are its name plus "In" and "Out".
struct Challenge {
    const char* name;
    bool intro;
    bool outro;
};

// A one-tier catalogue for a profile with the given number of languages.
void writeCatalogue(const std::string& path, const std::vector<Challenge>& challenges, uint32_t languages)
{
    // Writes one title and text pair per language, so the block's size depends on the count passed
    // in.
    auto texts = [&](BinaryWriter& w, uint32_t pairs) {
        for (uint32_t l = 0; l < pairs; ++l) {
            writeBinString(w, "title");
            writeBinString(w, "text");
        }
    };
    BinaryWriter w;
    w.writeU32(CampaignData::kCatalogueMagic);
    w.writeU32(1);
    for (int i = 0; i < 5; ++i)
        w.writeF32(10.0f);
    // Names run gun1 to gun5; selecting weapon 2 later reads back as "gun2", the second name
    // written.
    for (int i = 0; i < 5; ++i)
        writeBinString(w, "gun" + std::to_string(i + 1));
    for (int i = 0; i < 5; ++i)
        texts(w, languages);
    w.writeU32(1);
    w.writeU32(static_cast<uint32_t>(challenges.size()));
    for (const Challenge& c : challenges) {
        writeBinString(w, c.name);
        w.writeBool(c.intro);
        writeBinString(w, std::string(c.name) + "In");
        w.writeBool(c.outro);
        writeBinString(w, std::string(c.name) + "Out");
        w.writeU32(0);  // required points
        // At least one pair per challenge, even when the language count is 0.
        texts(w, std::max<uint32_t>(languages, 1));
        for (int i = 0; i < 3; ++i)
            w.writeU32(0);  // required step, granted step, compare type
        w.writeBool(false);
        // Three medal records, each a float and a count.
        for (int medal = 0; medal < 3; ++medal) {
            w.writeF32(1.0f);
            w.writeU32(10);
        }
    }
    // Nine level records, each followed by per-language texts like the other blocks.
    for (int level = 0; level < 9; ++level) {
        w.writeU32(10);
        w.writeF32(1.0f);
        w.writeF32(1.0f);
        texts(w, languages);
    }
    w.writeU32(0);  // no story steps
    // ASSERT works here because the function returns void.
    ASSERT_TRUE(w.commit(path));
}

struct SessionFixture : ::testing::Test {
    // The tree starts with only the mode table; each test writes its own catalogue.
    TempGameTree tree{{"Data/System/GMode.Dat"}};
    ScopedWorkDir cwd{tree.workDir()};
    RandomGenerator random;
    GameSettings settings;
    // The session keeps pointers to random and settings; declaring them first builds them before
    // the session and destroys them after it.
    GameSession session{&random, &settings};

    // Tier 0 holds "Alpha" (intro and outro) and "Beta" (neither).
    void writeCatalogue(uint32_t languages)
    {
        game_session::writeCatalogue(tree.path("Data/System/GCampA.TCD"), {{"Alpha", true, true}, {"Beta", false, false}},
                         languages);
    }
    void startCampaign(const char* profile = "Tester")
    {
        session.setProfileName(profile);
        session.recreateProfile();
        // Must follow recreateProfile, since the catalogue's text blocks are sized by the new
        // profile's language count.
        writeCatalogue(session.profile->getLanguageCount());
        session.loadCampaign("TcData");
        ASSERT_NE(session.campaign, nullptr);
        ASSERT_TRUE(session.campaign->catalogueLoaded());
    }
};
}  // namespace

TEST_F(SessionFixture, FreshSessionAndChallengeWithoutACampaign)
{
    EXPECT_EQ(session.profileName, "Pimo");
    EXPECT_EQ(session.getCutsceneName(), "temp");
    EXPECT_EQ(session.secondCutsceneName, "baa");
    EXPECT_EQ(session.campaign, nullptr);
    EXPECT_EQ(session.profile, nullptr);

    session.showMissionInfo = 1;
    // With no campaign the indices are still stored, but the level name is the fixed "NOCAMPLOAD"
    // and no weapon name resolves.
    session.selectChallenge(2, 3, 4, 0);
    EXPECT_EQ(session.getLevelName(), "NOCAMPLOAD");
    EXPECT_EQ(session.challengeMode, 1);
    EXPECT_EQ(session.selectedTier, 2u);
    EXPECT_EQ(session.selectedChallenge, 3u);
    EXPECT_EQ(session.selectedWeapon, 4u);
    EXPECT_EQ(session.showMissionInfo, 1);  // only a loaded campaign takes the flag
    EXPECT_EQ(session.cutsceneRequested, 0);
    EXPECT_EQ(session.getSelectedWeaponName(), "");
    // With no campaign, no outro can be requested.
    session.requestOutroCutscene();
    EXPECT_EQ(session.cutsceneRequested, 0);
}

TEST_F(SessionFixture, ChallengeSelectionRequestsOrQueuesTheIntro)
{
    startCampaign();
    // Arguments are tier, challenge, weapon and the mission-info flag, which is taken only when a
    // campaign is loaded.
    session.selectChallenge(0, 0, 2, 0);
    EXPECT_EQ(session.getLevelName(), "Alpha");
    EXPECT_EQ(session.getSelectedWeaponName(), "gun2");
    EXPECT_EQ(session.cutsceneRequested, 1);
    EXPECT_EQ(session.getCutsceneName(), "AlphaIn");

    // Continuing while a cutscene is requested: that one plays first, the intro follows.
    session.setCutsceneRequest(true, "Ending", "x");
    session.selectChallenge(0, 0, 0, 1);
    EXPECT_EQ(session.showMissionInfo, 1);
    EXPECT_EQ(session.getCutsceneName(), "Ending");
    EXPECT_EQ(session.getNextCutsceneName(), "AlphaIn");

    // Without a request the flag makes no difference: the intro is requested.
    session.setCutsceneRequest(false, "", "");
    // Clears both the request and the queued name, so the next selection starts from nothing.
    session.setNextCutsceneName("");
    session.selectChallenge(0, 0, 0, 1);
    EXPECT_EQ(session.cutsceneRequested, 1);
    EXPECT_EQ(session.getCutsceneName(), "AlphaIn");
    EXPECT_EQ(session.getNextCutsceneName(), "");

    // A challenge without an intro requests nothing.
    session.setCutsceneRequest(false, "", "");
    session.selectChallenge(0, 1, 0, 0);
    EXPECT_EQ(session.getLevelName(), "Beta");
    EXPECT_EQ(session.showMissionInfo, 0);
    EXPECT_EQ(session.cutsceneRequested, 0);
}

// The ending counts as seen after the first medal: later medals bring it again only with the
// story not skipped, and never from a Retry. Finishes do not count: a progress file may hold
// clears that won nothing.
TEST_F(SessionFixture, OutroIsRequestedOnlyWhenTheChallengeHasOneAndTheStoryIsNotSkipped)
{
    startCampaign();
    struct Case {
        uint32_t challenge;
        bool skipSeen;
        uint32_t finished, medals;
        bool retry;
        bool requested;
    };
    // Reading the cases: with one medal the outro is always requested, even with skipSeen or from
    // a Retry. With more than one medal it is requested only when skipSeen is false and it is not
    // a Retry. Finish counts never change the outcome.
    const Case cases[] = {
        {0, false, 5, 5, false, true},
        {0, true, 1, 1, false, true},
        {0, true, 2, 2, false, false},
        {0, true, 3, 1, false, true},   // two earlier clears without a medal
        {0, false, 1, 1, true, true},   // Retry after the first medal
        {0, true, 1, 1, true, true},
        {0, false, 2, 2, true, false},  // Retry after a later one
        {1, false, 0, 1, false, false},  // no outro
        {7, false, 0, 1, false, false},  // no such challenge
    };
    for (const Case& c : cases) {
        session.setCutsceneRequest(false, "", "");
        session.selectedTier = 0;
        session.selectedChallenge = c.challenge;
        session.campaign->skipSeenStory = c.skipSeen;
        // Challenge 7 does not exist, so getChallenge returns null and no record is changed.
        if (ChallengeDef* def = session.campaign->getChallenge(0, c.challenge)) {
            def->timesFinished = c.finished;
            def->bronze = c.medals;
        }
        session.requestOutroCutscene(c.retry);
        EXPECT_EQ(session.cutsceneRequested, c.requested ? 1 : 0)
            << c.challenge << " finished " << c.finished << " medals " << c.medals << " retry " << c.retry;
        if (c.requested) {
            EXPECT_EQ(session.getCutsceneName(), "AlphaOut");
        }
    }
}

TEST_F(SessionFixture, RecreatingTheProfileSavesTheOutgoingOneUnderItsOwnName)
{
    session.setProfileName("Alpha");
    // Setting a name alone marks a profile as loaded, before any profile object exists.
    EXPECT_EQ(session.profileLoaded, 1);
    session.recreateProfile();
    ASSERT_NE(session.profile, nullptr);
    // A marker value that should reach the disk only if Alpha is saved when replaced.
    session.profile->profileCounter = 7;

    session.setProfileName("Beta");
    session.recreateProfile();
    ASSERT_NE(session.profile, nullptr);
    EXPECT_EQ(session.profile->getName(), "Beta");
    EXPECT_EQ(session.profile->profileCounter, 0u);

    // Reading both names back from disk shows Alpha was saved with its counter, and Beta started
    // fresh at 0.
    PlayerProfile alpha("Alpha", &random);
    EXPECT_EQ(alpha.profileCounter, 7u);
    PlayerProfile beta("Beta", &random);
    EXPECT_EQ(beta.profileCounter, 0u);
}

TEST_F(SessionFixture, GameModeSelectionUsesTheProfileAndNeedsOne)
{
    // Stale values show that selectGameMode clears them even when it has no profile to use.
    session.levelName = "stale";
    session.showMissionInfo = 1;
    session.selectGameMode(0);  // no profile yet: no crash and no stale level
    EXPECT_EQ(session.selectedMode, 0u);
    EXPECT_EQ(session.getLevelName(), "");
    EXPECT_EQ(session.showMissionInfo, 0);

    session.setProfileName("Player");
    session.recreateProfile();
    ASSERT_GT(session.profile->getModeCount(), 1u);
    // Set beforehand, to show selectGameMode leaves challengeMode unchanged.
    session.challengeMode = 1;
    session.selectGameMode(1);
    EXPECT_EQ(session.selectedMode, 1u);
    EXPECT_EQ(session.getLevelName(), session.profile->getModeName(1));
    EXPECT_EQ(session.modeName2, session.profile->getModeString2(1));
    EXPECT_EQ(session.challengeMode, 1);  // left to the menu
}

TEST_F(SessionFixture, LoadingACampaignAgainSavesTheOneStillLoaded)
{
    // Without a profile the campaign still loads, for the session's profile name.
    writeCatalogue(PlayerProfile::readLanguageCount());
    session.loadCampaign("TcData");
    ASSERT_NE(session.campaign, nullptr);
    EXPECT_TRUE(session.campaign->catalogueLoaded());

    startCampaign("Keeper");
    session.campaign->pointsEarned = 20;  // the two challenges' medals, all there is to earn
    session.loadCampaign("TcData");
    // The value survives only if the second load saved the campaign still loaded and then read
    // that progress back.
    EXPECT_EQ(session.campaign->pointsEarned, 20u);
}

TEST(GameSession, WithoutAProfileTheBuiltCatalogueLoadsWithTheModeTableLanguages)
{
    TempGameTree tree{{"Data/System/GMode.Dat", "Data/System/GCampA.TCD"}};
    ScopedWorkDir cwd(tree.workDir());
    // More than one language, so a catalogue sized for the wrong count would be refused.
    ASSERT_GT(PlayerProfile::readLanguageCount(), 1u);
    RandomGenerator random;
    GameSettings settings;
    GameSession session(&random, &settings);
    session.loadCampaign("TcData");
    ASSERT_NE(session.campaign, nullptr);
    EXPECT_TRUE(session.campaign->catalogueLoaded());
    session.selectChallenge(0, 0, 0, 0);
    EXPECT_NE(session.getLevelName(), "");

    // Without the mode table the count is 0, as for a profile without one.
    std::filesystem::remove(tree.path("Data/System/GMode.Dat"));
    // Read after the table is removed.
    EXPECT_EQ(PlayerProfile::readLanguageCount(), 0u);
}

TEST(GameSession, DestructionSavesTheCampaignAndTheProfile)
{
    TempGameTree tree{{"Data/System/GMode.Dat"}};
    ScopedWorkDir cwd(tree.workDir());
    RandomGenerator random;
    GameSettings settings;
    uint32_t languages = 0;
    {
        GameSession session(&random, &settings);
        session.setProfileName("Leaver");
        session.recreateProfile();
        languages = session.profile->getLanguageCount();
        writeCatalogue(tree.path("Data/System/GCampA.TCD"), {{"Alpha", true, true}}, languages);
        session.loadCampaign("TcData");
        ASSERT_TRUE(session.campaign->catalogueLoaded());
        session.campaign->pointsEarned = 9;
        // Both values are changed only in memory; reaching the disk depends on the session's
        // destructor at the end of this scope.
        session.profile->profileCounter = 3;
    }
    // Fresh objects read back what the destroyed session saved for "Leaver".
    CampaignData campaign("TcData", "Leaver", languages);
    campaign.loadProgress();
    EXPECT_EQ(campaign.pointsEarned, 9u);
    PlayerProfile profile("Leaver", &random);
    EXPECT_EQ(profile.profileCounter, 3u);
}

// A refused catalogue is told on the terminal once per run, however often the challenges are
// entered; the log has it at each load.
TEST(GameSession, RefusedCatalogueIsToldOnTheTerminalOncePerRun)
{
    TempGameTree tree{{"Data/System/GMode.Dat", "Data/System/GCampA.TCD"}};
    ScopedWorkDir cwd(tree.workDir());
    // A text file in place of the catalogue fails the magic check, which falls back to the shipped
    // campaign; the loads below still succeed with at least one tier.
    testsupport::writeTextFile(CampaignData::cataloguePath(), "no catalogue");
    RandomGenerator random;
    GameSettings settings;
    testsupport::LogCapture log;
    testsupport::StderrCapture terminal;
    {
        GameSession session(&random, &settings);
        for (int entry = 0; entry < 3; ++entry) {
            session.loadCampaign("TcData");
            ASSERT_TRUE(session.campaign->catalogueLoaded());
            EXPECT_GT(session.campaign->getTierCount(), 0u);
        }
    }
    const std::string told = terminal.finish();
    const std::string fault =
        std::string("Campaign catalogue has a wrong magic: ") + CampaignData::cataloguePath() + "; shipped campaign in use";
    // One terminal line for three loads.
    EXPECT_EQ(told, fault + "\n");
    // The log records the same fault at each of the three loads.
    EXPECT_EQ(log.count(fault), 3u);
}

}  // namespace game_session
