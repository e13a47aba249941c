// The player's tank as the play camera shows it at 800 x 600 in real plays, on every map: by day in
// the town and the foundry, under the foundry's chimney smoke, at night in the town and inside Last
// Light's lit ring. Its pixels against those of what lies just around it, as relative luminances: a
// contrast ratio of at least 2.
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

#include <algorithm>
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

// The particle systems that draw smoke: what the window shows of them is what a smoke-less
// drawing of the scene lacks.
std::vector<Ogre::MovableObject*> smokeSystems(Ogre::SceneManager* scene)
{
    std::vector<Ogre::MovableObject*> smoke;
    for (const auto& [name, object] : scene->getMovableObjects("ParticleSystem"))
        if (object->isVisible() && object->isInScene() &&
            static_cast<Ogre::ParticleSystem*>(object)->getMaterialName() == "Vantorel/Particle/Smoke")
            smoke.push_back(object);
    return smoke;
}

// The share of the pixels of the tank's box, widened by the band, that the smoke changes: over a
// half, the smoke lies between the camera and the tank.
double smokeOver(const Screenshot& shot, const Screenshot& clear, const Cover& cover)
{
    int left = cover.width, right = -1, top = cover.height, bottom = -1;
    for (int y = 0; y < cover.height; ++y)
        for (int x = 0; x < cover.width; ++x)
            if (cover.at(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return 0.0;
    int inBox = 0, changed = 0;
    for (int y = std::max(0, top - kBand); y <= std::min(cover.height - 1, bottom + kBand); ++y)
        for (int x = std::max(0, left - kBand); x <= std::min(cover.width - 1, right + kBand); ++x) {
            ++inBox;
            changed += shot.at(x, y).near(clear.at(x, y), 10) ? 0 : 1;
        }
    return static_cast<double>(changed) / inBox;
}

enum class Drive { OnAndRound, IntoTheRing, UnderTheSmoke };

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
    } else if (GetParam().drive == Drive::UnderTheSmoke) {
        // North to the fence, then left along it into the north-west corner, where the west
        // chimney's smoke drifts in at the top of the view and passes between the play camera
        // and the tank; from the fence on, a look whenever the smoke hangs over the tank, and
        // waits in the corner for the next puffs. Three looks, some frames apart.
        constexpr int kTurnFrom = 80, kTurnTo = 94, kLongest = 450, kApart = 12;
        game.press(OIS::KC_W);
        int looks = 0, checked = 0;
        for (int f = 0; f < kLongest && looks < 3; ++f) {
            if (f == kTurnFrom)
                game.press(OIS::KC_A);
            if (f == kTurnTo)
                game.release(OIS::KC_A);
            ASSERT_TRUE(game.frame());
            if (f < kTurnFrom || f % 3 != 0)
                continue;
            const Screenshot shot = game.screenshot();
            const Cover cover = testsupport::coverOf(game, tankParts(scene, *tank));
            const Screenshot clear = testsupport::drawnWithout(game, smokeSystems(scene));
            const double over = smokeOver(shot, clear, cover);
            ++checked;
            if (over < 0.5)
                continue;
            game.release(OIS::KC_W);
            const StandOut s = testsupport::standOut(shot, cover, kBand);
            report << "under the smoke (" << over << " of it changed): tank " << s << "; ";
            testsupport::keepShot(shot, std::string("tank_") + GetParam().name + "_" + std::to_string(looks));
            testsupport::keepShot(clear, std::string("tank_") + GetParam().name + "_" + std::to_string(looks) + "_clear");
            EXPECT_GE(s.pixels, 300);
            EXPECT_GE(s.contrast(), kLeast) << "under the smoke: tank " << s;
            ++looks;
            f += kApart;
            game.runFrames(kApart);
        }
        game.release(OIS::KC_W);
        EXPECT_EQ(looks, 3) << "the smoke hung over the tank at " << looks << " of " << checked << " looks";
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
                                           MapCase{"FoundryUnderTheSmoke", 1, 0, Drive::UnderTheSmoke},
                                           MapCase{"TownAtNight", 2, 0, Drive::OnAndRound},
                                           MapCase{"InsideTheLitRing", 2, 2, Drive::IntoTheRing}),
                         [](const ::testing::TestParamInfo<MapCase>& info) { return std::string(info.param.name); });

}  // namespace tank_stands_out_in_game
