// The second and third tiers as a player who won only bronze before plays them: the saved progress
// holds a bronze in every earlier challenge, and after each of them the garage was visited as a
// player does (the most expensive weapon it can afford when that is better than its best, then
// upgrades with what is left, lowest level first: turret, core, track). From the title menu the
// player goes to the challenge list, picks the tier and the challenge with the keys, chooses its
// best weapon by mouse and starts; the story passes with Return. Then it plays by sight (the
// nearest enemy on screen under the pointer, both fire buttons held, driving toward it; a beacon's
// ring it sees, it drives into) and retries with Retry on the end panel, up to five tries. It must
// win at least bronze, at 60 and at 15 frames a second. Keys and the mouse are all it uses.
#include "core/CampaignData.h"
#include "core/GamePlayData.h"
#include "core/GameSession.h"
#include "core/PlayerProfile.h"
#include "play/GS_PlayOnly.h"
#include "play/Priget_EndPlayMenu.h"
#include "screens/GS_ListChall.h"
#include "screens/Priget_LCH_SelTier.h"
#include "support/GameHarness.h"
#include "support/PlayTestSupport.h"
#include "support/SightPlayer.h"

#include <MyGUI.h>
#include <Ogre.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using testsupport::GameHarness;
using testsupport::SightPlayer;

namespace {

// As the tier-one newcomer: it closes to 10 units of a target, and to 25 of where it heads.
constexpr float kTargetNear = 10.0f, kHomeNear = 25.0f;
constexpr int kTries = 5;

struct LaterChallenge {
    uint32_t tier, challenge;  // 0-based
    const char* level;
    // A race: the player drives toward where the briefing says the goal lies.
    bool raceTo;
    Ogre::Vector3 goal;
};

const LaterChallenge kChallenges[] = {
    {1, 0, "Ch2_HotMetal", false, {}},
    {1, 1, "Ch2_ConveyorChase", false, {}},
    {1, 2, "Ch2_ColourFurnace", false, {}},
    {1, 3, "Ch2_Meltdown", false, {}},
    // "Race across town to the beacon's ring in the far north-east corner, up and to the right"
    {2, 0, "Ch3_RooftopRally", true, Ogre::Vector3(150.0f, 0.0f, -150.0f)},
    {2, 1, "Ch3_SwarmTide", false, {}},
    {2, 2, "Ch3_LastLight", false, {}},
};

struct Case {
    LaterChallenge challenge;
    int fps;
};

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return std::string(info.param.challenge.level) + "_" + std::to_string(info.param.fps) + "fps";
}

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (int fps : {60, 15})
        for (const LaterChallenge& c : kChallenges)
            cases.push_back({c, fps});
    return cases;
}

// The garage after a challenge, as the player uses it; returns what it bought.
std::string shopAsAPlayerDoes(CampaignData& campaign)
{
    std::string bought;
    if (campaign.canBuyAtCurrentStep()) {
        float best = 0.0f;
        for (uint32_t s = 0; s < CampaignData::kWeaponCount; ++s)
            if (campaign.weaponUnlocked[s])
                best = std::max(best, campaign.getWeaponPrice(s));
        int pick = -1;
        for (uint32_t s = 0; s < CampaignData::kWeaponCount; ++s) {
            const float price = campaign.getWeaponPrice(s);
            if (!campaign.weaponUnlocked[s] && price > best && price <= static_cast<float>(campaign.getAvailablePoints()) &&
                (pick < 0 || price > campaign.getWeaponPrice(static_cast<uint32_t>(pick))))
                pick = static_cast<int>(s);
        }
        if (pick >= 0 && campaign.buyWeapon(static_cast<uint32_t>(pick)))
            bought += " " + campaign.getWeaponName(static_cast<uint32_t>(pick) + 1);
    }
    static const char* const groups[] = {"turret", "core", "track"};
    for (uint32_t level = 0; level < CampaignData::kUpgradeLevels; ++level)
        for (uint32_t group = 0; group < CampaignData::kUpgradeGroups; ++group) {
            const UpgradeLevel* u = campaign.getUpgrade(group, level);
            if (u && !u->bought && campaign.getAvailablePoints() >= int64_t{u->price} && campaign.buyUpgrade(group, level))
                bought += std::string(" ") + groups[group] + " " + std::to_string(level + 1);
        }
    return bought;
}

// The shop slot (1 to 5) of the most expensive weapon owned; 0 for none.
uint32_t bestOwnedWeapon(const CampaignData& campaign)
{
    uint32_t slot = 0;
    for (uint32_t s = 0; s < CampaignData::kWeaponCount; ++s)
        if (campaign.weaponUnlocked[s] && (slot == 0 || campaign.getWeaponPrice(s) > campaign.getWeaponPrice(slot - 1)))
            slot = s + 1;
    return slot;
}

struct Try {
    bool cleared = false;
    bool medal = false;  // bronze or better, as the campaign booked it
    float result = 0.0f;
    float seconds = 0.0f;
    uint32_t kills = 0;
};

std::string describe(const std::vector<Try>& tries)
{
    std::ostringstream out;
    for (const Try& t : tries)
        out << " " << (t.medal ? "medal " : t.cleared ? "cleared " : "failed ") << t.result << " (" << t.kills
            << " kills, " << t.seconds << " s);";
    return out.str();
}

// One try from the Playing phase to the end panel faded in; false in `ended` when it did not come.
Try playOnce(GameHarness& game, GS_PlayOnly* play, float frameTime, const LaterChallenge& c, const std::string& shot,
             bool& ended)
{
    Try t;
    SightPlayer player(game, play, frameTime, kTargetNear, kHomeNear);
    if (c.raceTo)
        player.raceTo(c.goal);
    bool fightKept = false;
    while (play->playData->playPhase == PLAYPHASE_PLAYING && t.seconds < 300.0f) {
        player.decide();
        if (!game.frame())
            break;
        t.seconds += frameTime;
        if (!fightKept && t.seconds > 30.0f) {
            testsupport::keepShot(game.screenshot(), shot + "_fight");
            fightKept = true;
        }
    }
    player.letGo();
    t.cleared = play->playData->playPhase == PLAYPHASE_CLEARED;
    t.kills = play->playData->totalKills();
    ended = game.runUntil([&] { return play->endStage == 3; }, static_cast<int>(30.0f / frameTime)) &&
            game.runUntil([&] { return play->endMenu->fadeTime == 0.0f; }, static_cast<int>(3.0f / frameTime));
    testsupport::keepShot(game.screenshot(), shot + "_end");
    t.result = play->playData->resultValue;
    t.medal = play->medalWon != 0;
    return t;
}

void PrintTo(const Case& c, std::ostream* out) { *out << c.challenge.level << " at " << c.fps << " fps"; }

class LaterTiersBySight : public ::testing::TestWithParam<Case> {};

TEST_P(LaterTiersBySight, ABronzePlayerWinsAMedalWithinFiveTries)
{
    const LaterChallenge& c = GetParam().challenge;
    const float frameTime = 1.0f / static_cast<float>(GetParam().fps);
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    // The challenge list's weapon box lies outside a smaller window.
    testsupport::HarnessOptions options = testsupport::sightPlayWindow(frameTime);
    options.width = 800;
    options.height = 600;
    GameHarness game(options);
    ASSERT_TRUE(game.enterMainMenu("Pilot"));

    // The saved progress: bronze in each earlier challenge, the garage visited after each.
    std::string kit;
    uint32_t weaponSlot = 0;
    {
        CampaignData saved("TcData", game.session()->profileName, game.session()->profile->getLanguageCount());
        saved.loadProgress();  // a new profile has none yet
        ASSERT_TRUE(saved.catalogueLoaded());
        for (uint32_t t = 0; t <= c.tier; ++t)
            for (uint32_t n = 0; n < saved.getChallengeCount(t) && (t < c.tier || n < c.challenge); ++n) {
                const ChallengeDef* earlier = saved.getChallenge(t, n);
                ASSERT_TRUE(saved.recordChallengeResult(t, n, earlier->bronzeThreshold)) << earlier->name;
                kit += shopAsAPlayerDoes(saved);
            }
        ASSERT_EQ(saved.getChallengeName(c.tier, c.challenge), c.level);
        ASSERT_EQ(saved.getChallengeStatus(c.tier, c.challenge), ChallengeStatus::Open)
            << c.level << " is not open to a player with bronze before it: " << saved.pointsEarned
            << " kudos earned, " << saved.getChallenge(c.tier, c.challenge)->requiredPoints << " needed";
        weaponSlot = bestOwnedWeapon(saved);
        ASSERT_TRUE(saved.saveProgress());
    }
    std::cout << c.level << " kit:" << kit << "\n";

    // Title menu, the challenges (its sixth item), the tier and the challenge by the keys.
    game.runFrames(20);
    for (int i = 0; i < 9 && game.session()->selectedIndex != 6; ++i)
        game.tapKey(OIS::KC_DOWN);
    ASSERT_EQ(game.session()->selectedIndex, 6u);
    game.tapKey(OIS::KC_RETURN);
    ASSERT_TRUE(game.runUntil([&] { return game.stateAs<GS_ListChall>() != nullptr; }, 60));
    game.moveMouseTo(5, 5);
    game.runFrames(static_cast<int>(1.2f / frameTime));  // the fade from black
    Priget_LCH_SelTier* tiers = game.stateAs<GS_ListChall>()->tierPanel;
    for (int i = 0; i < 4 && tiers->selectedTier > 1; ++i)
        game.tapKey(OIS::KC_DOWN);
    for (uint32_t t = 0; t < c.tier; ++t)
        game.tapKey(OIS::KC_UP);
    for (uint32_t n = 0; n < c.challenge; ++n)
        game.tapKey(OIS::KC_RIGHT);
    ASSERT_EQ(tiers->selectedTier, c.tier + 1);
    ASSERT_EQ(tiers->selectedChallenge, c.challenge + 1);
    if (weaponSlot != 0) {
        ASSERT_TRUE(tiers->weaponSlots[weaponSlot].frame->getVisible());
        game.clickWidget(tiers->weaponSlots[weaponSlot].frame);
        const MyGUI::IntCoord at = tiers->weaponSlots[weaponSlot].frame->getAbsoluteCoord();
        ASSERT_EQ(tiers->weaponSlot, weaponSlot) << "the weapon box did not take the click at " << at.left << ", "
                                                 << at.top << " (" << at.width << " x " << at.height << ")";
    }
    game.tapKey(OIS::KC_RETURN);
    const bool reached = game.runUntil(
        [&] {
            if (game.stateAs<GS_PlayOnly>())
                return true;
            game.tapKey(OIS::KC_RETURN);  // through the story
            return false;
        },
        static_cast<int>(120.0f / frameTime));
    ASSERT_TRUE(reached) << "no play of " << c.level;
    GS_PlayOnly* play = testsupport::playUntilPlaying(game);
    ASSERT_NE(play, nullptr);
    ASSERT_EQ(game.session()->getLevelName(), c.level);
    EXPECT_EQ(game.session()->selectedWeapon, weaponSlot);

    std::vector<Try> tries;
    const std::string name = std::string(c.level) + "_" + std::to_string(GetParam().fps);
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        bool ended = false;
        tries.push_back(playOnce(game, play, frameTime, c, name + "_" + std::to_string(attempt), ended));
        ASSERT_TRUE(ended) << c.level << " try " << attempt << " showed no end panel";
        if (tries.back().medal || attempt == kTries)
            break;
        play = testsupport::nextPlayFromEndPanel(game, play->endMenu->retryButton(), frameTime);
        ASSERT_NE(play, nullptr) << c.level << " try " << attempt << " was not followed by another";
        ASSERT_EQ(game.session()->selectedWeapon, weaponSlot);
    }
    const std::string what = describe(tries);
    ::testing::Test::RecordProperty("tries", what);
    std::cout << c.level << " at " << GetParam().fps << " fps:" << what << "\n";
    EXPECT_TRUE(tries.back().medal) << c.level << ":" << what;
}

INSTANTIATE_TEST_SUITE_P(Challenges, LaterTiersBySight, ::testing::ValuesIn(allCases()), caseName);

}  // namespace
