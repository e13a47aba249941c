// The game's own modes and challenges, played from their built rules (the game tree's caches) over
// live Town, headless: the world's share and the rules each tick, as the play state runs them while
// a play is Playing. Nothing is won by a player who never touches the controls, and the conveyor
// chase clears on the player's kill of its saucer, not on an empty yard.
#include "core/CampaignData.h"
#include "core/GameSession.h"
#include "core/GameSettings.h"
#include "core/SceneContext.h"
#include "definitions/goParams.h"
#include "play/GS_PlayOnly.h"
#include "play/GameRulesManager.h"
#include "play/RulesTestSupport.h"
#include "headless/HeadlessWorld.h"
#include "headless/MapPlays.h"
#include "support/TestSupport.h"
#include "world/PlayWorld.h"
#include "world/collision/DamageRegistry.h"
#include "world/objects/GameObject.h"
#include "world/objects/GameObjectManager.h"
#include "world/objects/GroundVehicle.h"

#include <OgreSceneManager.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One play of a level with no input, ticked as the play state does once it is Playing: the world,
// the rules while the play goes on, then the world's spawn request (a respawn).
class ModePlay {
public:
    explicit ModePlay(const std::string& level) : headless(options())
    {
        session.levelName = level;
        rules = rulestest::makeRules(rulestest::worldHandles(headless, session));
        headless.playData.playPhase = PLAYPHASE_PLAYING;
        rules->spawnInitialOvnis();
        headless.scene->getRootSceneNode()->_update(true, false);
    }
    ~ModePlay() { rules.reset(); }

    HeadlessWorld::Options options()
    {
        HeadlessWorld::Options o;
        o.gameTree = testsupport::gameTreeDir();
        o.mediaDir = tree.path("Particles");
        o.seed = 7;
        return o;
    }

    // Ticks of dt until the play ends or `seconds` have passed; the seconds played.
    float playToTheEnd(float dt, float seconds)
    {
        GamePlayData& d = headless.playData;
        float played = 0.0f;
        while (d.playPhase == PLAYPHASE_PLAYING && played < seconds) {
            headless.world->tick(dt, true);
            if (d.playPhase == PLAYPHASE_PLAYING)
                rules->update(dt, nullptr);
            headless.world->objects().serveSpawnRequest(d.spawnRequest);
            headless.scene->getRootSceneNode()->_update(true, false);
            played += dt;
        }
        return played;
    }
    void tick(float dt) { playToTheEnd(dt, dt / 2); }

    std::vector<GameObject*> ovnis() const
    {
        std::vector<GameObject*> out;
        for (const GameObjectManager::Slot& s : headless.world->objects().slots())
            if (!s.free && s.object != rules->player && s.object->getParams() && s.object->getParams()->mechanicsRow)
                out.push_back(s.object);
        return out;
    }
    // The Ovni destroyed as the world books a hit that takes all its hit points: from the player's
    // id, or from nobody's (-1). Ticks until it is gone; false when it was not.
    bool destroy(GameObject* ovni, bool byThePlayer, float dt)
    {
        DamageEntry* entry = headless.world->damage().getEntry(ovni->getDamageSlot());
        if (!entry)
            return false;
        entry->damageTaken = 1.0e6f;
        entry->lastAttackerId = byThePlayer ? static_cast<int32_t>(headless.world->objects().getPlayerSlot()) : -1;
        entry->lastHitType = 1;
        const size_t before = ovnis().size();
        for (int i = 0; i < 60 && ovnis().size() == before; ++i)
            tick(dt);
        return ovnis().size() < before;
    }

    const bool nullOutput = testsupport::useNullSoundOutput();
    testsupport::TempGameTree tree{"Data/System", "Data/Scenes", "Bin/Game/plugins.cfg"};
    testsupport::ScopedWorkDir cwd{tree.workDir()};
    HeadlessWorld headless;
    GameSession session{nullptr, nullptr};
    std::unique_ptr<GameRulesManager> rules;
};

// The levels of the game's rules files: the six modes and the campaign's challenges.
std::vector<std::string> gameLevels()
{
    return testsupport::rulesFiles(std::string(REPO_DATA_DIR) + "/game/Data/GamePlay/");
}

}  // namespace

// Large steps keep the table cheap: 1/15 s is the lowest frame rate the game is played at, and
// the rules test their conditions once a second whatever the step. An endless mode must end too:
// a player who does nothing is worn down or shot, within fifteen minutes of play.
TEST(GameModesPlay, NoModeOrChallengeIsWonWithoutInput)
{
    constexpr float kDt = 1.0f / 15.0f;
    constexpr float kLongest = 900.0f;
    const std::vector<std::string> levels = gameLevels();
    ASSERT_GE(levels.size(), 16u);

    // The campaign's challenges by level name, to book a result as the end of a play would.
    testsupport::TempGameTree campaignTree{"Data/System"};
    testsupport::ScopedWorkDir campaignDir{campaignTree.workDir()};
    CampaignData campaign("TcData", "Idle", 2);
    ASSERT_TRUE(campaign.catalogueLoaded());
    struct Place {
        uint32_t tier, challenge;
    };
    std::map<std::string, Place> challenges;
    for (uint32_t t = 0; campaign.getChallenge(t, 0); ++t)
        for (uint32_t c = 0; campaign.getChallenge(t, c); ++c)
            challenges[campaign.getChallengeName(t, c)] = {t, c};
    ASSERT_GE(challenges.size(), 10u);

    std::ostringstream table;
    for (const std::string& level : levels) {
        SCOPED_TRACE(level);
        ModePlay play(level);
        ASSERT_NE(play.rules->player, nullptr);
        const float played = play.playToTheEnd(kDt, kLongest);
        const GamePlayData& d = play.headless.playData;
        table << level << ": phase " << d.playPhase << " \"" << d.resultCaption << "\" after " << played
              << " s, result " << d.resultValue << ", kills " << d.totalKills() << "\n";
        EXPECT_NE(d.playPhase, static_cast<uint32_t>(PLAYPHASE_PLAYING)) << "still playing after " << played << " s";
        EXPECT_EQ(d.totalKills(), 0u);
        const auto challenge = challenges.find(level);
        if (challenge != challenges.end()) {
            EXPECT_EQ(d.playPhase, static_cast<uint32_t>(PLAYPHASE_LOST)) << "a challenge cleared: " << d.resultCaption;
            // Not even booked would the idle result win a medal.
            const Place at = challenge->second;
            EXPECT_FALSE(campaign.recordChallengeResult(at.tier, at.challenge, d.resultValue)) << d.resultValue;
        } else {
            EXPECT_LT(d.resultValue, 1.0f) << "a free mode scored";
        }
    }
    std::cout << table.str();
}

// The chase's one saucer: a player's kill books the wreck on the goal variable and in the kills,
// and the play clears at the next test second with the clock as its time. A saucer gone without a
// player's kill leaves the yard empty but clears nothing: the play runs on until it is too slow.
TEST(GameModesPlay, ConveyorChaseClearsOnThePlayersKillOnly)
{
    constexpr float kDt = 1.0f / 15.0f;
    for (const bool byThePlayer : {true, false}) {
        SCOPED_TRACE(byThePlayer ? "the player's kill" : "gone without a kill");
        ModePlay play("Ch2_ConveyorChase");
        GamePlayData& d = play.headless.playData;
        play.playToTheEnd(kDt, 3.0f);
        const std::vector<GameObject*> saucers = play.ovnis();
        ASSERT_EQ(saucers.size(), 1u);
        ASSERT_TRUE(play.destroy(saucers.front(), byThePlayer, kDt));
        EXPECT_TRUE(play.ovnis().empty());
        EXPECT_EQ(d.totalKills(), byThePlayer ? 1u : 0u);
        EXPECT_FLOAT_EQ(d.getMechaValue(1), byThePlayer ? 1.0f : 0.0f);
        const float clock = d.getMechaValue(0);
        const float played = play.playToTheEnd(kDt, 300.0f);
        if (byThePlayer) {
            EXPECT_EQ(d.playPhase, static_cast<uint32_t>(PLAYPHASE_CLEARED));
            EXPECT_LE(played, 1.0f + kDt) << "cleared at the next test second";
            EXPECT_EQ(d.resultCaption, "Cleared");
            EXPECT_NEAR(d.resultValue, clock + played, 1.5f * kDt);
            EXPECT_EQ(d.recordResult, 1);
        } else {
            EXPECT_EQ(d.playPhase, static_cast<uint32_t>(PLAYPHASE_LOST));
            EXPECT_EQ(d.resultCaption, "Too Slow");
            // Too slow is slower than the bronze time of the campaign.
            CampaignData campaign("TcData", "Idle", 2);
            ASSERT_EQ(campaign.getChallengeName(1, 1), "Ch2_ConveyorChase");
            const float bronze = campaign.getChallenge(1, 1)->bronzeThreshold;
            EXPECT_GT(bronze, 0.0f);
            EXPECT_GT(d.resultValue, bronze);
        }
    }
}

// A challenge lost because the tank's last life is spent says so, in the player's language, where
// its own lose name tells another cause (a missed score, a mothership gone) that did not happen; a
// play run to its own loss keeps the rules' name.
TEST(GameModesPlay, ChallengeLostByDestructionNamesTheDestruction)
{
    constexpr float kDt = 1.0f / 15.0f;
    struct Case {
        const char* level;
        uint32_t language;
        const char* reason;
    };
    const Case cases[] = {
        {"Ch1_FirstContact", 0, "Tank Destroyed"},
        {"Ch2_Meltdown", 0, "Tank Destroyed"},
        {"Ch2_Meltdown", 1, "Tanque destruido"},
        {"Ch1_ScrapRun", 1, "Tanque destruido"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.level) + " in language " + std::to_string(c.language));
        ModePlay play(c.level);
        GameSettings settings;
        settings.Language = c.language;
        play.session.settings = &settings;
        play.session.setProfileName("Tester");
        play.session.recreateProfile();
        GamePlayData& d = play.headless.playData;
        const uint32_t lives = d.NumLives;
        ASSERT_GT(lives, 0u);
        play.playToTheEnd(kDt, 2.0f);
        // Each life taken as soon as the tank stands again.
        int kills = 0;
        for (float played = 0.0f; d.playPhase == PLAYPHASE_PLAYING && played < 60.0f; played += kDt) {
            if (play.rules->player && play.rules->player->getHP() > 0.0f) {
                play.rules->player->addDamage(1.0e6f);
                ++kills;
            }
            play.tick(kDt);
        }
        EXPECT_EQ(d.playPhase, static_cast<uint32_t>(PLAYPHASE_LOST));
        EXPECT_EQ(kills, static_cast<int>(lives) + 1) << "every life spent";
        EXPECT_EQ(d.resultCaption, c.reason);
        play.session.settings = nullptr;
    }
}
