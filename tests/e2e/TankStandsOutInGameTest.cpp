// The player's tank as the play camera shows it at 800 x 600 in real plays, on every map: by day in
// the town and the foundry, at night in the town and inside Last Light's lit ring. Its pixels
// against those of what lies just around it, as relative luminances: a contrast ratio of at least 2.
#include "play/AreaTrigger.h"
#include "play/GS_PlayOnly.h"
#include "play/GameRulesManager.h"
#include "play/PlayCamera.h"
#include "support/DrawnAlone.h"
#include "support/GameHarness.h"
#include "support/PlayTestSupport.h"
#include "support/ScreenColour.h"
#include "world/objects/GroundVehicle.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace tank_stands_out_in_game {

using testsupport::GameHarness;
using testsupport::Cover;
using testsupport::Screenshot;
using testsupport::StandOut;

namespace {

constexpr float kDt = 1.0f / 15.0f;
constexpr double kLeast = 2.0;
// What lies around the tank: the pixels within this many of its outline.
constexpr int kBand = 8;

// The entities drawn for the tank: its hull, turret and treads.
std::vector<Ogre::MovableObject*> tankParts(Ogre::SceneManager* scene, const GroundVehicle& tank)
{
    std::vector<Ogre::MovableObject*> parts;
    for (const auto& [name, object] : scene->getMovableObjects("Entity")) {
        if (!object->isVisible() || !object->isInScene() || object == tank.getCollisionEntity())
            continue;
        for (const Ogre::Node* n = object->getParentNode(); n; n = n->getParent())
            if (n == tank.getMainNode()) {
                parts.push_back(object);
                break;
            }
    }
    return parts;
}

enum class Drive { OnAndRound, IntoTheRing };

struct MapCase {
    const char* name;
    uint32_t tier, challenge;
    Drive drive;
};

std::ostream& operator<<(std::ostream& out, const MapCase& c) { return out << c.name; }

class TankStandsOut : public ::testing::TestWithParam<MapCase> {};

}  // namespace

TEST_P(TankStandsOut, TwoToOneAgainstWhatLiesAroundIt)
{
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    testsupport::HarnessOptions options;  // 800 x 600
    options.frameTime = kDt;
    GameHarness game(options);
    {
        GameHarness::UndrawnWalk walk(game);
        ASSERT_TRUE(game.enterMainMenu());
        ASSERT_NE(testsupport::openWholeCampaign(game), nullptr);
    }
    GS_PlayOnly* play = testsupport::playChallenge(game, GetParam().tier, GetParam().challenge);
    ASSERT_NE(play, nullptr);
    GroundVehicle* tank = play->playerVehicle();
    ASSERT_NE(tank, nullptr);
    Ogre::SceneManager* scene = game.window()->getViewport(0)->getCamera()->getSceneManager();

    std::ostringstream report;
    const auto look = [&](const std::string& moment) {
        ASSERT_TRUE(game.frame());
        const Screenshot shot = game.screenshot();
        testsupport::keepShot(shot, std::string("tank_") + GetParam().name + "_" + moment.substr(0, 5));
        const Cover cover = testsupport::coverOf(game, tankParts(scene, *tank));
        const StandOut s = testsupport::standOut(shot, cover, kBand);
        report << moment << ": tank " << s << "; ";
        EXPECT_GE(s.pixels, 300) << moment;
        EXPECT_GE(s.contrast(), kLeast) << moment << ": tank " << s;
    };
    game.runFrames(16);  // the countdown's cogs and shade fade out
    look("start");
    if (GetParam().drive == Drive::IntoTheRing) {
        // Straight on into the ring, until the window shows the tank well inside it.
        ASSERT_EQ(play->rules->areas.size(), 1u);
        const AreaTrigger& ring = *play->rules->areas[0];
        Ogre::Camera* camera = game.window()->getViewport(0)->getCamera();
        const auto inside = [&] {
            const Ogre::Vector2 middle = testsupport::toScreen(camera, ring.getPosition(), 800, 600);
            const Ogre::Vector2 rim =
                testsupport::toScreen(camera, ring.getPosition() + Ogre::Vector3(ring.getRadius(), 0, 0), 800, 600);
            return testsupport::coverOf(game, tankParts(scene, *tank)).middle().distance(middle) < 0.5f * middle.distance(rim);
        };
        game.press(OIS::KC_W);
        const bool reached = game.runUntil(inside, 90);
        game.release(OIS::KC_W);
        ASSERT_TRUE(reached) << "the tank never showed inside the ring";
        game.runFrames(10);
        look("in the ring");
    } else {
        // Off the road (the town's and the foundry's starts stand on one) and on.
        game.press(OIS::KC_W);
        game.press(OIS::KC_A);
        game.runFrames(10);
        game.release(OIS::KC_A);
        game.runFrames(10);
        look("on the move");
        game.release(OIS::KC_W);
    }
    ::testing::Test::RecordProperty("tank", report.str());
    std::cout << GetParam().name << ": " << report.str() << "\n";
}

INSTANTIATE_TEST_SUITE_P(EveryMap, TankStandsOut,
                         ::testing::Values(MapCase{"TownByDay", 0, 0, Drive::OnAndRound},
                                           MapCase{"Foundry", 1, 0, Drive::OnAndRound},
                                           MapCase{"TownAtNight", 2, 0, Drive::OnAndRound},
                                           MapCase{"InsideTheLitRing", 2, 2, Drive::IntoTheRing}),
                         [](const ::testing::TestParamInfo<MapCase>& info) { return std::string(info.param.name); });

}  // namespace tank_stands_out_in_game
