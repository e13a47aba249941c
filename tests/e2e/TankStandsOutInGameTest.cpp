// The player's tank as the play camera shows it at 800 x 600 in real plays, on every map: by day in
// the town and the foundry, at night in the town and inside Last Light's lit ring. Its pixels
// against those of what lies just around it, as relative luminances: a contrast ratio of at least 2.
#include "play/AreaTrigger.h"
#include "play/GS_PlayOnly.h"
#include "play/GameRulesManager.h"
#include "play/PlayCamera.h"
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
using testsupport::Screenshot;

namespace {

constexpr float kDt = 1.0f / 15.0f;
constexpr double kLeast = 2.0;
// What lies around the tank: the pixels within this many of its outline.
constexpr int kBand = 8;
// A render queue nothing of the game uses, for drawing some objects alone.
constexpr Ogre::uint8 kAlone = Ogre::RENDER_QUEUE_7;

double median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// The window's pixels as one bit each.
struct Cover {
    int width = 0, height = 0;
    std::vector<uint8_t> on;
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && on[y * width + x]; }
    int count() const { return static_cast<int>(std::count(on.begin(), on.end(), 1)); }
    Ogre::Vector2 middle() const
    {
        Ogre::Vector2 sum = Ogre::Vector2::ZERO;
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (at(x, y)) {
                    sum += Ogre::Vector2(static_cast<float>(x), static_cast<float>(y));
                    ++n;
                }
        return n ? sum / static_cast<float>(n) : sum;
    }
};

// Draws the scene again as it stands (no frame runs: nothing moves and no particle ages) with
// nothing but `parts`, over a black and then a white background: the pixels alike in both are the
// ones the parts cover, whatever stands in front of them in the play. The window's own picture is
// drawn over: take it first.
Cover coverOf(GameHarness& game, const std::vector<Ogre::MovableObject*>& parts)
{
    Ogre::Viewport* viewport = game.window()->getViewport(0);
    Ogre::SceneManager* scene = viewport->getCamera()->getSceneManager();
    std::vector<Ogre::uint8> queues;
    for (Ogre::MovableObject* part : parts) {
        queues.push_back(part->getRenderQueueGroup());
        part->setRenderQueueGroup(kAlone);
    }
    const Ogre::ColourValue background = viewport->getBackgroundColour();
    const bool overlays = viewport->getOverlaysEnabled();
    scene->addSpecialCaseRenderQueue(kAlone);
    scene->setSpecialCaseRenderQueueMode(Ogre::SceneManager::SCRQM_INCLUDE);
    viewport->setOverlaysEnabled(false);
    std::vector<Screenshot> shots;
    for (const Ogre::ColourValue& colour : {Ogre::ColourValue::Black, Ogre::ColourValue::White}) {
        viewport->setBackgroundColour(colour);
        game.window()->update(false);
        shots.push_back(game.screenshot());
    }
    viewport->setBackgroundColour(background);
    viewport->setOverlaysEnabled(overlays);
    scene->clearSpecialCaseRenderQueues();
    scene->setSpecialCaseRenderQueueMode(Ogre::SceneManager::SCRQM_EXCLUDE);
    for (size_t i = 0; i < parts.size(); ++i)
        parts[i]->setRenderQueueGroup(queues[i]);

    Cover cover;
    cover.width = shots[0].width();
    cover.height = shots[0].height();
    cover.on.assign(static_cast<size_t>(cover.width) * cover.height, 0);
    for (int y = 0; y < cover.height; ++y)
        for (int x = 0; x < cover.width; ++x)
            cover.on[y * cover.width + x] = shots[0].at(x, y).near(shots[1].at(x, y), 2) ? 1 : 0;
    return cover;
}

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

struct StandOut {
    int pixels = 0, around = 0;
    double tank = 0.0, ground = 0.0;  // median relative luminances
    double contrast() const { return (std::max(tank, ground) + 0.05) / (std::min(tank, ground) + 0.05); }
};
std::ostream& operator<<(std::ostream& out, const StandOut& s)
{
    return out << "tank " << s.tank << " (" << s.pixels << " px), around " << s.ground << " (" << s.around
               << " px): " << s.contrast() << ":1";
}

// The tank's pixels in `shot` against those within kBand of its outline.
StandOut standOut(const Screenshot& shot, const Cover& tank)
{
    std::vector<double> inside, around;
    for (int y = 0; y < tank.height; ++y)
        for (int x = 0; x < tank.width; ++x) {
            const double l = testsupport::luminance(shot.at(x, y));
            if (tank.at(x, y)) {
                inside.push_back(l);
                continue;
            }
            bool near = false;
            for (int dy = -kBand; dy <= kBand && !near; ++dy)
                for (int dx = -kBand; dx <= kBand && !near; ++dx)
                    near = tank.at(x + dx, y + dy);
            if (near)
                around.push_back(l);
        }
    StandOut s;
    s.pixels = static_cast<int>(inside.size());
    s.around = static_cast<int>(around.size());
    s.tank = median(inside);
    s.ground = median(around);
    return s;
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
        const Cover cover = coverOf(game, tankParts(scene, *tank));
        const StandOut s = standOut(shot, cover);
        report << moment << ": " << s << "; ";
        EXPECT_GE(s.pixels, 300) << moment;
        EXPECT_GE(s.contrast(), kLeast) << moment << ": " << s;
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
            return coverOf(game, tankParts(scene, *tank)).middle().distance(middle) < 0.5f * middle.distance(rim);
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
