// The beginner of the bench and the whole-campaign test sees a saucer only where its body shows in
// the drawn picture. In the first challenge's town, with a house set down on the square beside the
// tank, a wisp is held in the open near the tank and as far off as the house, inside the house,
// behind it and under the ground ahead of the tank: the camera's view holds it each time, but only
// in the open does the player put the pointer on it and fire.
#include "core/RandomGenerator.h"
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
#include <string>

namespace beginner_sight_in_game {

using testsupport::GameHarness;

namespace {

struct Place {
    const char* what;
    Ogre::Vector3 at;  // off the tank
    bool shows;
};

}  // namespace

TEST(BeginnerSight, AWispIsSeenOnlyWhereItsBodyShows)
{
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    constexpr float kDt = 1.0f / 60.0f;
    GameHarness game(testsupport::sightPlayWindow(kDt));
    GS_PlayOnly* play = testsupport::startFirstChallenge(game);
    ASSERT_NE(play, nullptr);
    ASSERT_NE(play->random, nullptr);
    play->random->seed(20261216);
    GroundVehicle* tank = play->playerVehicle();
    ASSERT_NE(tank, nullptr);
    Ovni* wisp = testsupport::awaitWisp(game, play);
    ASSERT_NE(wisp, nullptr);
    // No new saucer comes in while the cases run: every one alive already is sent far off.
    ASSERT_NE(play->rules, nullptr);
    play->rules->SGlobalCap = 1;
    Ogre::Camera* camera = game.window()->getViewport(0)->getCamera();
    const int w = static_cast<int>(game.window()->getWidth()), h = static_cast<int>(game.window()->getHeight());

    // The tank on the open crossing in the middle of the square, facing north, and a house of the
    // town's (16 units a side, 30 high) ahead to its right.
    Ogre::Vector3 stand = tank->getMainNode()->getPosition();
    stand.x = stand.z = 0.0f;
    const Ogre::Quaternion facing = tank->getMainNode()->getOrientation();
    const Ogre::Vector3 house(28.0f, 0.0f, -20.0f);
    Ogre::SceneManager* scene = camera->getSceneManager();
    Ogre::SceneNode* houseNode = scene->getRootSceneNode()->createChildSceneNode(house);
    houseNode->attachObject(scene->createEntity("BeginnerSightHouse", "town_house_b.mesh"));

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
        testsupport::SightPlayer player(game, play, kDt, 10.0f, 25.0f);
        player.useBeginnerHands(testsupport::BeginnerHands());
        bool inFrustum = true;
        Ogre::AxisAlignedBox body;
        // Two seconds held there: many decisions, each on a picture a quarter second old.
        for (int i = 0; i < static_cast<int>(2.0f / kDt); ++i) {
            tank->getMainNode()->setPosition(stand);
            tank->getMainNode()->setOrientation(facing);
            tank->heal(0.0f, false);
            wisp->getMainNode()->setPosition(stand + place.at);
            wisp->heal(0.0f, false);
            testsupport::sendOthersAway(play, wisp, stand);
            player.decide();
            ASSERT_TRUE(game.frame());
            // What the camera's view holds is no sight: it holds the wisp all the time.
            body = wisp->getEntity()->getWorldBoundingBox(true);
            Ogre::Vector2 where;
            inFrustum = inFrustum && player.pointInView(camera, body.getCenter(), where);
        }
        testsupport::keepShot(game.screenshot(), "beginner_sight_" + std::to_string(index++));
        EXPECT_TRUE(inFrustum) << "the camera's view must hold the wisp for the case to mean anything";
        const OIS::MouseState& mouse = game.mouse().getMouseState();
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
        game.frame();
    }
    scene->destroyEntity("BeginnerSightHouse");
    scene->destroySceneNode(houseNode);
}

}  // namespace beginner_sight_in_game
