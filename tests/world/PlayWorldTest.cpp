// The play world over the air arena: its tick and its teardown with everything alive.
#include "world/objects/AirTestWorld.h"

#include "definitions/GameObjectKind.h"
#include "world/ai/AIManager.h"
#include "world/ai/AIdata.h"
#include "world/effects/FxPool.h"
#include "world/effects/ParticleStock.h"
#include "world/objects/GameObjectManager.h"

#include <gtest/gtest.h>

namespace {

class PlayWorldTick : public ::testing::Test, public airtest::World {};

TEST_F(PlayWorldTick, RunsTheAIOnlyWhilePlayingAndEverythingElseAlways)
{
    GameObjectManager& objects = world->objects();
    GameObject* ovni = objects.spawnByName("wisp", Ogre::Vector3(10, 0, -10), 2, GameObjectKind::Ovni);
    ASSERT_NE(ovni, nullptr);
    objects.attachAI(ovni);
    const AIdata* record = world->ai().findData(ovni);
    ASSERT_NE(record, nullptr);
    projParams* bullet = world->projectileDefs().getParams("proj_bullet", ProjectileKind_Bullet);
    ASSERT_NE(bullet, nullptr);
    projectiles->spawn(1, ProjectileKind_Bullet, Ogre::Vector3(0, 20, 0), Ogre::Quaternion::IDENTITY, 0, 0, 99, 10,
                       bullet, world->warheadDefs().getParams("wh_bullet"), nullptr, 0, nullptr);
    const Ogre::Vector3 shotStart = projectiles->projectileInSlot(0)->getNode()->getPosition();

    // Not playing: the objects and shots move on, the AI stays where it was. (The wisp wanders:
    // its AI counts the time of its rest, unless the Ovni is shaken.)
    auto* wisp = static_cast<Ovni*>(ovni);
    wisp->shake = 0.0f;
    world->tick(airtest::kDt, false);
    EXPECT_EQ(record->moveTimer, 0.0f);
    EXPECT_LT(projectiles->projectileInSlot(0)->getNode()->getPosition().z, shotStart.z);
    EXPECT_FALSE(ovni->isSpawnEffectPending());

    wisp->shake = 0.0f;
    world->tick(airtest::kDt, true);
    EXPECT_FLOAT_EQ(record->moveTimer, airtest::kDt);
    // The fixture then deletes the world with the object, its AI entry and the shot alive.
}

// The particle stock filled while a play loads: the first blasts take the spares and copy no
// template, and the play itself goes exactly as it goes without them.
TEST(PlayWorldStock, FilledWhileThePlayLoadsTheFirstBlastsCopyNoTemplateAndThePlayIsTheSame)
{
    struct Outcome {
        uint32_t hits = 0;
        std::vector<Ogre::Vector3> places;
        size_t madeInPlay = 0, reusedInPlay = 0;
    };
    const auto play = [](bool fill) {
        airtest::World w;
        PlayWorld& world = *w.world;
        GameObjectManager& objects = world.objects();
        for (int i = 0; i < 4; ++i) {
            GameObject* ovni = objects.spawnByName(i % 2 ? "monolith" : "wisp", Ogre::Vector3(-30.0f + 20.0f * i, 0, -20),
                                                   2, GameObjectKind::Ovni);
            EXPECT_NE(ovni, nullptr);
            if (ovni)
                objects.attachAI(ovni);
        }
        projParams* rocket = world.projectileDefs().getParams("proj_rocket", ProjectileKind_Rocket);
        WarHeadParams* blast = world.warheadDefs().getParams("wh_explosive");
        EXPECT_TRUE(rocket && blast);
        fx::ParticleStock& stock = w.pool->particleStock();
        if (fill) {
            // Four Ovni and the player: every template of what was loaded has its spares.
            EXPECT_GE(world.fillEffectStock(5), 5u);
            EXPECT_EQ(stock.spareCount("Vantorel/ExpMedium"), 5u);
            EXPECT_EQ(stock.spareCount("Vantorel/SmokeTrail"), 5u);  // the rockets' own
        }
        Outcome out;
        const size_t made = stock.madeCount(), reused = stock.reusedCount();
        for (int tick = 0; tick < 240 && rocket && blast; ++tick) {
            if (tick % 20 == 0 && tick < 100) {
                // Five rockets, as many as the stock was filled for: each down at the place of one
                // of the Ovni, a blast where it lands.
                const Ogre::Vector3 from(-30.0f + 20.0f * float(tick / 20 % 4), 30, 10);
                const Ogre::Quaternion facing =
                    Ogre::Vector3::NEGATIVE_UNIT_Z.getRotationTo(Ogre::Vector3(0, -30, -30).normalisedCopy());
                w.projectiles->spawn(1, rocket->ProjectileType, from, facing, 0.0f, 1.0f, 0, 10, rocket, blast,
                                     nullptr, 0, nullptr);
            }
            world.tick(airtest::kDt, true);
            w.headless.settle();
        }
        out.hits = w.projectiles->getHits();
        for (const GameObjectManager::Slot& s : objects.slots())
            if (!s.free)
                out.places.push_back(s.object->getWorldPosition());
        out.madeInPlay = stock.madeCount() - made;
        out.reusedInPlay = stock.reusedCount() - reused;
        return out;
    };
    const Outcome plain = play(false), filled = play(true);
    ASSERT_GT(plain.madeInPlay, 0u) << "the blasts copied their templates in play";
    ASSERT_FALSE(plain.places.empty());
    EXPECT_EQ(filled.madeInPlay, 0u);
    EXPECT_GE(filled.reusedInPlay, plain.madeInPlay);
    EXPECT_EQ(filled.hits, plain.hits);
    EXPECT_EQ(filled.places, plain.places);
}

}  // namespace
