// The player's tank in the running game: its gun shows a muzzle flash only when it fires (none
// through the start countdown), and the smoke of heavy damage goes out when the tank is back in
// one piece (a respawn, the pose of the end view). Played from the splash with keys and mouse;
// the hits the tank takes come through the damage registry, as an enemy round's do.
#include "core/GamePlayData.h"
#include "play/GS_PlayOnly.h"
#include "support/GameHarness.h"
#include "support/PlayTestSupport.h"
#include "world/collision/DamageRegistry.h"
#include "world/effects/BasicReactor.h"
#include "world/objects/GameObjectData.h"
#include "world/objects/GroundVehicle.h"
#include "world/weapons/Weapon.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace tank_effects_whole_game {

using testsupport::GameHarness;
using testsupport::HarnessOptions;

namespace {

BasicReactor* muzzleFlash(GS_PlayOnly* play)
{
    GroundVehicle* tank = play ? play->playerVehicle() : nullptr;
    GroundWeapon* gun = tank ? tank->getMainWeapon() : nullptr;
    return gun ? dynamic_cast<BasicReactor*>(gun->getFireReactor()) : nullptr;
}

BasicReactor* damageSmoke(GS_PlayOnly* play)
{
    GroundVehicle* tank = play ? play->playerVehicle() : nullptr;
    return tank ? dynamic_cast<BasicReactor*>(tank->getCriticalReactor()) : nullptr;
}

size_t liveParticles(const BasicReactor* reactor)
{
    return reactor && reactor->getParticleSystem() ? reactor->getParticleSystem()->getNumParticles() : 0;
}

int framesFor(float seconds, float frameTime) { return std::max(1, static_cast<int>(std::lround(seconds / frameTime))); }

// Hits the tank as enemy fire would until its health is below `percent`.
void hitDownTo(GS_PlayOnly* play, float percent)
{
    GroundVehicle* tank = play->playerVehicle();
    const float hp = static_cast<float>(tank->getData()->hitPoints);
    const float wanted = hp * (1.0f - percent / 100.0f) + 1.0f;
    const float taken = play->damageRegistry->getEntry(tank->getDamageSlot())->damageTaken;
    if (wanted > taken)
        play->damageRegistry->addDamage(tank->getDamageSlot(), wanted - taken, 1, -1);
}

}  // namespace

TEST(TankEffectsWholeGame, TheGunFlashesOnlyWhenItFires)
{
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    for (const float frameTime : {1.0f / 60.0f, 1.0f / 10.0f}) {
        SCOPED_TRACE(testing::Message() << 1.0f / frameTime << " frames a second");
        HarnessOptions options;
        options.frameTime = frameTime;
        GameHarness game(options);
        ASSERT_TRUE(game.enterMainMenu());
        game.runFrames(30);
        game.tapKey(OIS::KC_RETURN);  // Arcade
        GS_PlayOnly* play = nullptr;
        ASSERT_TRUE(game.runUntil([&] { return (play = game.stateAs<GS_PlayOnly>()) != nullptr; }, 60));
        // The flash is read from its particles, not the pixels: a frame drawn each second.
        game.setDrawEvery(framesFor(1.0f, frameTime));
        game.moveMouseTo(5, 5);
        ASSERT_TRUE(game.runUntil(
            [&] {
                if (play->playData->playPhase == PLAYPHASE_MISSION_INFO)
                    game.tapKey(OIS::KC_RETURN);
                return play->playData->playPhase == PLAYPHASE_INTRO;
            },
            400));
        BasicReactor* flash = muzzleFlash(play);
        ASSERT_NE(flash, nullptr) << "the tank's gun has a muzzle flash";

        // The whole countdown: the flash stays off and shows nothing.
        int countdownFrames = 0;
        size_t mostParticles = 0;
        while (play->playData->playPhase == PLAYPHASE_INTRO && countdownFrames < 2000) {
            EXPECT_NE(flash->getState(), ReactorState_On);
            EXPECT_NE(flash->getState(), ReactorState_Fire);
            mostParticles = std::max(mostParticles, liveParticles(flash));
            game.frame();
            ++countdownFrames;
        }
        ASSERT_EQ(play->playData->playPhase, PLAYPHASE_PLAYING);
        EXPECT_GT(countdownFrames, 10);
        EXPECT_EQ(mostParticles, 0u) << "a muzzle flash showed during the countdown";
        testsupport::keepShot(game.screenshot(), "tank_no_flash_" + std::to_string(int(1.0f / frameTime)));

        // Fire held: the flash bursts with the shot.
        game.moveMouseTo(static_cast<int>(game.window()->getWidth() / 2), 80);
        game.mouseDown();
        const bool flashed = game.runUntil([&] { return liveParticles(flash) > 0; }, framesFor(1.5f, frameTime));
        game.mouseUp();
        EXPECT_TRUE(flashed) << "no flash when the gun fired";
        // Released, the burst ends and the flash dies out.
        EXPECT_TRUE(game.runUntil([&] { return liveParticles(flash) == 0; }, framesFor(3.0f, frameTime)));
        EXPECT_NE(flash->getState(), ReactorState_On);
    }
}

TEST(TankEffectsWholeGame, TheDamageSmokeGoesOutWhenTheTankIsBackInOnePiece)
{
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    GameHarness game;
    GS_PlayOnly* play = testsupport::startFreePlay(game);
    ASSERT_NE(play, nullptr);
    // The smoke is read from its particles, not the pixels: a frame drawn each second.
    game.setDrawEvery(60);
    BasicReactor* smoke = damageSmoke(play);
    ASSERT_NE(smoke, nullptr) << "the tank has its damage smoke";
    EXPECT_EQ(smoke->getState(), ReactorState_Off);

    // Hit hard, it smokes.
    hitDownTo(play, 20.0f);
    ASSERT_TRUE(game.runUntil([&] { return smoke->getState() == ReactorState_On; }, 30));
    EXPECT_TRUE(game.runUntil([&] { return liveParticles(smoke) > 0; }, 60));

    // Destroyed and back at the start: the smoke is out and its last puffs fade.
    GroundVehicle* tank = play->playerVehicle();
    play->damageRegistry->addDamage(tank->getDamageSlot(), 10.0f * static_cast<float>(tank->getData()->hitPoints), 1,
                                    -1);
    ASSERT_TRUE(game.runUntil([&] { return tank->getHP() <= 0.0f; }, 30));
    ASSERT_TRUE(game.runUntil([&] { return tank->getHP() > 0.0f; }, 900)) << "no respawn";
    EXPECT_EQ(smoke->getState(), ReactorState_Off);
    EXPECT_TRUE(game.runUntil([&] { return liveParticles(smoke) == 0; }, 600));

    // Hit hard again, then every life lost: the tank of the end view stands without smoke.
    hitDownTo(play, 20.0f);
    ASSERT_TRUE(game.runUntil([&] { return smoke->getState() == ReactorState_On; }, 30));
    const bool ended = game.runUntil(
        [&] {
            if (play->playData->playPhase == PLAYPHASE_LOST || play->playData->playPhase == PLAYPHASE_CLEARED)
                return true;
            if (tank->getHP() > 0.0f && smoke->getState() == ReactorState_On)
                play->damageRegistry->addDamage(tank->getDamageSlot(),
                                                10.0f * static_cast<float>(tank->getData()->hitPoints), 1, -1);
            else if (tank->getHP() > 0.0f)
                hitDownTo(play, 20.0f);
            return false;
        },
        9000);
    ASSERT_TRUE(ended) << "the play did not end";
    EXPECT_TRUE(game.runUntil([&] { return smoke->getState() == ReactorState_Off; }, 600));
    EXPECT_TRUE(game.runUntil([&] { return liveParticles(smoke) == 0; }, 600));
    game.setDrawEvery(1);
    game.frame();
    testsupport::keepShot(game.screenshot(), "tank_end_pose_no_smoke");
}

}  // namespace tank_effects_whole_game
