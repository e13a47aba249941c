// Last Light's beacon ring as the play camera shows it at 800 x 600 in the real play, with a sight
// player at the controls: the ring stands out from what lies around it at a glance, by day and
// with every light of the scene down. Its pixels (round the middle of its bright band) against the
// ground's just outside it, as relative luminances: a contrast ratio of at least 3 (the least that
// large shapes need to be told at a glance).
#include "core/CampaignData.h"
#include "core/GamePlayData.h"
#include "core/GameSession.h"
#include "play/AreaTrigger.h"
#include "play/GS_PlayOnly.h"
#include "play/GameRulesManager.h"
#include "play/PlayCamera.h"
#include "support/GameHarness.h"
#include "support/PlayTestSupport.h"
#include "support/SightPlayer.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace beacon_ring_in_game {

using testsupport::GameHarness;
using testsupport::Rgb;

namespace {

constexpr float kDt = 1.0f / 15.0f;
// Across the disc, from its centre (0) to its rim (1): the middle of the ring's bright band, and
// the ground just outside the disc.
constexpr float kRing = 0.9f, kAround = 1.15f;
constexpr int kAngles = 72;
// Moments looked at, a second apart, once the player has had time to get going.
constexpr int kMoments = 6;

// The middle value: a tree, a saucer or the tank over a few of the samples does not move it.
double median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

struct Look {
    int samples = 0;  // angles at which both the ring and the ground beside it show
    double ring = 0.0, around = 0.0;  // median relative luminances
    double contrast() const { return (std::max(ring, around) + 0.05) / (std::min(ring, around) + 0.05); }
};

// The ring as the window shows it now: at each of kAngles angles, the pixel at the middle of its
// band and the pixel of the ground just outside, where both lie in the window.
Look lookAtRing(GameHarness& game, const AreaTrigger& area, const testsupport::Screenshot& shot)
{
    Ogre::Camera* camera = game.window()->getViewport(0)->getCamera();
    const int w = shot.width(), h = shot.height();
    const Ogre::Vector3 c = area.getPosition() + Ogre::Vector3(0, 0.05f, 0);
    const float r = area.getRadius();
    std::vector<double> ring, around;
    for (int i = 0; i < kAngles; ++i) {
        const float a = Ogre::Math::TWO_PI * static_cast<float>(i) / kAngles;
        const Ogre::Vector3 out(std::cos(a), 0.0f, std::sin(a));
        const Ogre::Vector3 pr = c + out * (r * kRing), po = c + out * (r * kAround);
        if (!camera->isVisible(pr) || !camera->isVisible(po))
            continue;
        const Ogre::Vector2 sr = testsupport::toScreen(camera, pr, w, h), so = testsupport::toScreen(camera, po, w, h);
        if (sr.x < 0 || sr.y < 0 || sr.x >= w || sr.y >= h || so.x < 0 || so.y < 0 || so.x >= w || so.y >= h)
            continue;
        ring.push_back(testsupport::luminance(shot.at(static_cast<int>(sr.x), static_cast<int>(sr.y))));
        around.push_back(testsupport::luminance(shot.at(static_cast<int>(so.x), static_cast<int>(so.y))));
    }
    Look look;
    look.samples = static_cast<int>(ring.size());
    if (look.samples > 0) {
        look.ring = median(ring);
        look.around = median(around);
    }
    return look;
}

// Every light of the scene off and the ambient light near black.
void lightsDown(Ogre::SceneManager* scene)
{
    scene->setAmbientLight(Ogre::ColourValue(0.04f, 0.04f, 0.05f));
    for (const auto& [name, object] : scene->getMovableObjects("Light"))
        object->setVisible(false);
}

// Last Light entered as the challenge list's Start enters it (its story skipped), through its
// start frames to its mission info; null when a step failed, with the failure recorded.
GS_PlayOnly* enterLastLight(GameHarness& game)
{
    GameHarness::UndrawnWalk walk(game);
    if (!game.enterMainMenu()) {
        ADD_FAILURE() << "no main menu";
        return nullptr;
    }
    CampaignData* campaign = testsupport::openWholeCampaign(game);
    if (!campaign || campaign->getChallengeName(2, 2) != "Ch3_LastLight") {
        ADD_FAILURE() << "the campaign's challenge 3-3 is not Last Light";
        return nullptr;
    }
    GS_PlayOnly* play = testsupport::enterChallenge(game, 2, 2, false);
    if (!play) {
        ADD_FAILURE() << "Last Light did not start";
        return nullptr;
    }
    game.moveMouseTo(5, 5);
    game.runFrames(6);
    if (play->playData->playPhase != PLAYPHASE_MISSION_INFO) {
        ADD_FAILURE() << "Last Light did not open on its mission info";
        return nullptr;
    }
    if (!play->rules || play->rules->areas.size() != 1u) {
        ADD_FAILURE() << "Last Light has no ring, or more than one";
        return nullptr;
    }
    return play;
}

// Last Light from its mission info into its Playing phase at 800 x 600: the play and its ring.
// Each step fails the test with its own message (call it under ASSERT_NO_FATAL_FAILURE).
void startLastLight(GameHarness& game, GS_PlayOnly*& play)
{
    GameHarness::UndrawnWalk walk(game);
    play = enterLastLight(game);
    ASSERT_NE(play, nullptr) << "Last Light did not reach its mission info";
    play = testsupport::playUntilPlaying(game);
    ASSERT_NE(play, nullptr) << "Last Light did not reach its Playing phase";
}

}  // namespace

// The briefing says the ring lies just ahead as the play starts: the first picture of the play
// shows the ring's middle and most of its band, standing out from the ground, before any key.
TEST(BeaconRingInGame, ShowsAheadOfTheTankAsThePlayStarts)
{
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    testsupport::HarnessOptions options;  // 800 x 600
    options.frameTime = kDt;
    GameHarness game(options);
    GS_PlayOnly* play = nullptr;
    ASSERT_NO_FATAL_FAILURE(startLastLight(game, play));
    ASSERT_TRUE(game.lastFrameDrawn());
    const AreaTrigger& beacon = *play->rules->areas[0];
    const testsupport::Screenshot shot = game.screenshot();
    testsupport::keepShot(shot, "beacon_ring_start");
    Ogre::Camera* camera = game.window()->getViewport(0)->getCamera();
    const Ogre::Vector2 middle = testsupport::toScreen(camera, beacon.getPosition(), shot.width(), shot.height());
    EXPECT_TRUE(camera->isVisible(beacon.getPosition()) && middle.x >= 0 && middle.y >= 0 && middle.x < shot.width() &&
                middle.y < shot.height())
        << "the ring's middle shows at " << middle;
    const Look look = lookAtRing(game, beacon, shot);
    EXPECT_GE(look.samples, kAngles / 2) << "of " << kAngles << " points round the ring";
    EXPECT_GE(look.contrast(), 3.0) << "ring " << look.ring << ", ground " << look.around;
}

// The countdown hands the view from the close camera to the one that follows the tank at "1": that
// first view of the arena shows the whole ring, every point of its rim inside the window.
TEST(BeaconRingInGame, ShowsWholeInTheFirstViewThatFollowsTheTank)
{
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    testsupport::HarnessOptions options;  // 800 x 600
    options.frameTime = kDt;
    GameHarness game(options);
    GS_PlayOnly* play = nullptr;
    Ogre::Viewport* viewport = game.window()->getViewport(0);
    {
        GameHarness::UndrawnWalk walk(game);
        play = enterLastLight(game);
        ASSERT_NE(play, nullptr);
        game.tapKey(OIS::KC_RETURN);
        ASSERT_TRUE(game.runUntil([&] { return viewport->getCamera() == play->camera->followCam; }, 100))
            << "the follow camera never took the view";
        ASSERT_EQ(play->playData->playPhase, PLAYPHASE_INTRO) << "the countdown is over";
    }
    const AreaTrigger& beacon = *play->rules->areas[0];
    const testsupport::Screenshot shot = game.screenshot();
    testsupport::keepShot(shot, "beacon_ring_first_follow_view");
    Ogre::Camera* camera = viewport->getCamera();
    std::ostringstream outside;
    for (int i = 0; i < kAngles; ++i) {
        const float a = Ogre::Math::TWO_PI * static_cast<float>(i) / kAngles;
        const Ogre::Vector3 rim = beacon.getPosition() + Ogre::Vector3(std::cos(a), 0.0f, std::sin(a)) * beacon.getRadius();
        const Ogre::Vector2 at = testsupport::toScreen(camera, rim, shot.width(), shot.height());
        if (!camera->isVisible(rim) || at.x < 0 || at.y < 0 || at.x >= shot.width() || at.y >= shot.height())
            outside << " " << at;
    }
    EXPECT_TRUE(outside.str().empty()) << "rim points outside the window:" << outside.str();
    const Look look = lookAtRing(game, beacon, shot);
    EXPECT_GE(look.contrast(), 3.0) << "ring " << look.ring << ", ground " << look.around;
}

TEST(BeaconRingInGame, StandsOutThreeToOneFromTheGroundAroundItByDayAndInTheDark)
{
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    testsupport::HarnessOptions options;  // 800 x 600
    options.frameTime = kDt;
    GameHarness game(options);
    GS_PlayOnly* play = nullptr;
    ASSERT_NO_FATAL_FAILURE(startLastLight(game, play));
    const AreaTrigger& beacon = *play->rules->areas[0];

    testsupport::SightPlayer player(game, play, kDt, 12.0f, 20.0f);
    std::ostringstream report;
    for (const char* light : {"day", "dark"}) {
        SCOPED_TRACE(light);
        if (std::string(light) == "dark")
            lightsDown(game.sceneManager());
        for (int moment = 0; moment < kMoments && play->playData->playPhase == PLAYPHASE_PLAYING; ++moment) {
            for (int f = 0; f < static_cast<int>(1.0f / kDt); ++f) {
                player.decide();
                ASSERT_TRUE(game.frame());
            }
            const testsupport::Screenshot shot = game.screenshot();
            const Look look = lookAtRing(game, beacon, shot);
            report << light << " " << moment << ": ring " << look.ring << ", ground " << look.around << ", "
                   << look.contrast() << " (" << look.samples << " samples); ";
            if (moment == 0)
                testsupport::keepShot(shot, std::string("beacon_ring_") + light);
            // The ring shows (the player keeps it in view), and stands out where it does.
            ASSERT_GE(look.samples, kAngles / 4) << report.str();
            EXPECT_GE(look.contrast(), 3.0) << report.str();
        }
    }
    player.letGo();
    ::testing::Test::RecordProperty("beacon ring", report.str());
    std::cout << "beacon ring: " << report.str() << "\n";
}

}  // namespace beacon_ring_in_game
