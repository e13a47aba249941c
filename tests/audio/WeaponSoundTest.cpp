// The player's main gun is really heard when it fires, and not before.
#include "AudioTestSupport.h"

#include "world/weapons/WeaponTestWorld.h"

#include <gtest/gtest.h>


namespace weapon_sound {

namespace {

using audiotest::runSounds;

TEST(WeaponSound, MainGunFiredOnceIsSilentBeforeTheShotAndHeardAfter)
{
    auto world = std::make_unique<weapontest::WeaponWorld>();
    ASSERT_TRUE(world->sounds.hasDevice());
    // The listener is attached to a node at (0, 60, 6) under the scene root, so the gun is heard
    // from that point.
    Ogre::SceneNode* ear = world->scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 60, 6));
    ear->attachObject(world->sounds.getListener());
    auto gun = world->ground("abrams_cannon");
    ASSERT_NE(gun->getFireSound(), nullptr);
    ASSERT_TRUE(gun->getFireSound()->hasData());
    // The 0.4 seconds of sound run before firing give the recording a stretch that has to stay
    // quiet, which the onset check below depends on.
    runSounds(world->sounds, 0.4);

    // A single short tick is expected to fire exactly one shot, as counted by the world's manager.
    gun->tick(0.01f, 0.0f, true, false, 0);
    EXPECT_EQ(world->manager->getShots(), 1u);
    runSounds(world->sounds, 0.8);

    gun.reset();
    ear->detachAllObjects();
    world.reset();
    audiotest::Wave wave;
    ASSERT_TRUE(audiotest::readWave(audiotest::waveFile(), wave));
    // The onset is the first time, searching from 0.0, where the wave passes 0.03. An onset after
    // 0.25 s means nothing sounded in the quiet lead-in, and the RMS over the next 0.2 s shows the
    // shot was loud.
    const double on = wave.firstLouder(0.0, 0.03f);
    EXPECT_GT(on, 0.25);  // silence before the shot
    EXPECT_GT(wave.rms(on, on + 0.2), 0.03f);
}

}  // namespace

}  // namespace weapon_sound
