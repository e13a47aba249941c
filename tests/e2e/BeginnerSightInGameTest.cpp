// The beginner of the bench and the whole-campaign test sees a saucer and a beacon's ring only
// where they show in the drawn picture. In the first challenge's town, with a house set down on
// the square beside the tank, a wisp is held in the open near the tank and as far off as the
// house, inside the house, behind it and under the ground ahead of the tank: the camera's view
// holds it each time, but only in the open does the player put the pointer on it and fire. A ring
// set on the ground in the open draws the player on, off the near wisp it stands and shoots at;
// one behind the house, in the camera's view as well, does not.
#include "core/RandomGenerator.h"
#include "play/AreaTrigger.h"
#include "play/GS_PlayOnly.h"
#include "play/GameRulesManager.h"
#include "support/GameHarness.h"
#include "support/PlayTestSupport.h"
#include "support/ScreenColour.h"
#include "support/SightPlayer.h"
#include "world/objects/GroundVehicle.h"
#include "world/objects/Ovni.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace beginner_sight_in_game {

using testsupport::GameHarness;

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Place {
    const char* what;
    Ogre::Vector3 at;  // off the tank
    bool shows;
};

// The first challenge's town with one wisp in play and no other saucer coming in, the tank on the
// open crossing in the middle of the square, facing north, and a house of the town's (16 units a
// side, 30 high) ahead to its right.
class BeginnerSight : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("ALSOFT_DRIVERS", "null", 0);
        game = std::make_unique<GameHarness>(testsupport::sightPlayWindow(kDt));
        play = testsupport::startFirstChallenge(*game);
        ASSERT_NE(play, nullptr);
        ASSERT_NE(play->random, nullptr);
        play->random->seed(20261216);
        tank = play->playerVehicle();
        ASSERT_NE(tank, nullptr);
        wisp = testsupport::awaitWisp(*game, play);
        ASSERT_NE(wisp, nullptr);
        // No new saucer comes in while the cases run: every one alive already is sent far off.
        ASSERT_NE(play->rules, nullptr);
        play->rules->SGlobalCap = 1;
        camera = game->window()->getViewport(0)->getCamera();
        stand = tank->getMainNode()->getPosition();
        stand.x = stand.z = 0.0f;
        facing = tank->getMainNode()->getOrientation();
        Ogre::SceneManager* scene = camera->getSceneManager();
        houseNode = scene->getRootSceneNode()->createChildSceneNode(house);
        houseNode->attachObject(scene->createEntity("BeginnerSightHouse", "town_house_b.mesh"));
    }

    void TearDown() override
    {
        if (houseNode) {
            camera->getSceneManager()->destroyEntity("BeginnerSightHouse");
            camera->getSceneManager()->destroySceneNode(houseNode);
        }
    }

    // A frame with the tank and the wisp held where they are (the wisp `wispAt` off the tank).
    void holdFor(testsupport::BeginnerPlayer& player, const Ogre::Vector3& wispAt)
    {
        tank->getMainNode()->setPosition(stand);
        tank->getMainNode()->setOrientation(facing);
        tank->heal(0.0f, false);
        wisp->getMainNode()->setPosition(stand + wispAt);
        wisp->heal(0.0f, false);
        testsupport::sendOthersAway(play, wisp, stand);
        player.decide();
        ASSERT_TRUE(game->frame());
    }

    const Ogre::Vector3 house{28.0f, 0.0f, -20.0f};
    std::unique_ptr<GameHarness> game;
    GS_PlayOnly* play = nullptr;
    GroundVehicle* tank = nullptr;
    Ovni* wisp = nullptr;
    Ogre::Camera* camera = nullptr;
    Ogre::Vector3 stand = Ogre::Vector3::ZERO;
    Ogre::Quaternion facing = Ogre::Quaternion::IDENTITY;
    Ogre::SceneNode* houseNode = nullptr;
};

}  // namespace

TEST_F(BeginnerSight, AWispIsSeenOnlyWhereItsBodyShows)
{
    const int w = static_cast<int>(game->window()->getWidth()), h = static_cast<int>(game->window()->getHeight());
    const Place places[] = {
        {"in the open, ahead and to the left of the tank", {-8.0f, 3.0f, -10.0f}, true},
        {"in the open as far off as the house, on the other side", {-house.x, 4.0f, house.z}, true},
        {"inside the house", house + Ogre::Vector3(0.0f, 5.0f, 0.0f), false},
        {"behind the house, as seen from the camera", house + Ogre::Vector3(0.0f, 3.0f, -13.0f), false},
        {"under the ground ahead of the tank", {0.0f, -6.0f, -12.0f}, false},
    };
    int index = 0;
    for (const Place& place : places) {
        SCOPED_TRACE(place.what);
        testsupport::BeginnerPlayer player(*game, play, kDt, 10.0f);
        bool inFrustum = true;
        Ogre::AxisAlignedBox body;
        // Two seconds held there: many decisions, each on a picture a quarter second old.
        for (int i = 0; i < static_cast<int>(2.0f / kDt); ++i) {
            ASSERT_NO_FATAL_FAILURE(holdFor(player, place.at));
            // What the camera's view holds is no sight: it holds the wisp all the time.
            body = wisp->getEntity()->getWorldBoundingBox(true);
            Ogre::Vector2 where;
            inFrustum = inFrustum && player.pointInView(camera, body.getCenter(), where);
        }
        testsupport::keepShot(game->screenshot(), "beginner_sight_" + std::to_string(index++));
        EXPECT_TRUE(inFrustum) << "the camera's view must hold the wisp for the case to mean anything";
        const OIS::MouseState& mouse = game->mouse().getMouseState();
        EXPECT_EQ(mouse.buttonDown(OIS::MB_Left), place.shows);
        if (place.shows) {
            // The pointer lies on the wisp as the window shows it.
            Ogre::Vector2 low, high;
            ASSERT_TRUE(testsupport::screenRect(camera, body, w, h, low, high));
            EXPECT_GE(mouse.X.abs, static_cast<int>(low.x) - 1);
            EXPECT_LE(mouse.X.abs, static_cast<int>(high.x) + 1);
            EXPECT_GE(mouse.Y.abs, static_cast<int>(low.y) - 1);
            EXPECT_LE(mouse.Y.abs, static_cast<int>(high.y) + 1);
        }
        player.letGo();
        game->frame();
    }
}

// A wisp held near in the open keeps the player standing and shooting; a ring it sees comes first
// and draws it on. The ring is small enough (5 units across its middle) to hide behind the house.
TEST_F(BeginnerSight, ABeaconsRingIsSeenOnlyWhereItShows)
{
    const Ogre::Vector3 nearWisp(-5.0f, 3.0f, -6.0f);
    const struct {
        const char* what;
        bool ring;
        Ogre::Vector3 at;  // off the tank
        bool shows;
    } places[] = {
        {"no ring: it stands and shoots at the near wisp", false, Ogre::Vector3::ZERO, false},
        {"in the open on the pavement to the left of the tank", true, {-18.0f, 0.0f, 8.0f}, true},
        {"behind the house, as seen from the camera", true, house + Ogre::Vector3(0.0f, 0.0f, -14.0f), false},
    };
    int index = 0;
    for (const auto& place : places) {
        SCOPED_TRACE(place.what);
        std::unique_ptr<AreaTrigger> ring;
        if (place.ring) {
            ring = std::make_unique<AreaTrigger>(nullptr, camera->getSceneManager(), nullptr, nullptr, nullptr, nullptr,
                                                 nullptr, nullptr, 90);
            ring->applyScale(0.5f);
            ring->placeAt(stand + place.at);
            play->rules->areas.push_back(std::move(ring));
        }
        testsupport::BeginnerPlayer player(*game, play, kDt, 10.0f);
        bool inFrustum = true, fired = false, droveOn = false;
        // Its first decisions are on pictures from before the wisp and the ring were set: what it
        // does counts from the second half second on, once it has decided on what they show.
        for (int i = 0; i < static_cast<int>(2.0f / kDt); ++i) {
            ASSERT_NO_FATAL_FAILURE(holdFor(player, nearWisp));
            if (i < static_cast<int>(0.5f / kDt))
                continue;
            fired = fired || game->mouse().getMouseState().buttonDown(OIS::MB_Left);
            droveOn = droveOn || game->keyboard().isKeyDown(OIS::KC_W);
            if (place.ring) {
                const AreaTrigger& r = *play->rules->areas.back();
                Ogre::Vector2 where;
                inFrustum = inFrustum && player.pointInView(camera, r.getPosition(), where);
            }
        }
        testsupport::keepShot(game->screenshot(), "beginner_sight_ring_" + std::to_string(index++));
        EXPECT_TRUE(inFrustum) << "the camera's view must hold the ring's middle for the case to mean anything";
        EXPECT_TRUE(fired) << "the near wisp shows: the player shoots at it";
        EXPECT_EQ(droveOn, place.shows);
        player.letGo();
        game->frame();
        if (place.ring)
            play->rules->areas.pop_back();
    }
}

}  // namespace beginner_sight_in_game
