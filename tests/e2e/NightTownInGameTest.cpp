// The town at night as the play camera shows it at 800 x 600, in Night Rally's first picture:
// the goal's ring lies far off screen, so the way to it is marked by a line of lights that starts
// at the tank and ends at the ring, and the picture shows them lit; and the houses' windows glow
// brighter than the walls around them.
#include "core/CampaignData.h"
#include "core/GamePlayData.h"
#include "play/AreaTrigger.h"
#include "play/GS_PlayOnly.h"
#include "play/GameRulesManager.h"
#include "support/DrawnAlone.h"
#include "support/GameHarness.h"
#include "support/PlayTestSupport.h"
#include "world/objects/GroundVehicle.h"
#include "world/scene/SceneCreator.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace night_town_in_game {

using testsupport::GameHarness;
using testsupport::Screenshot;

namespace {

constexpr float kDt = 1.0f / 15.0f;
// Each light of the way within this of the next, so that one in view shows where the next lies
// (the follow camera shows some 100 x 75 units of ground).
constexpr float kStep = 12.0f;

bool inWindow(Ogre::Camera* camera, const Ogre::Vector3& p, const Screenshot& shot, Ogre::Vector2& at)
{
    at = testsupport::toScreen(camera, p, shot.width(), shot.height());
    return camera->isVisible(p) && at.x >= 0 && at.y >= 0 && at.x < shot.width() && at.y < shot.height();
}

}  // namespace

TEST(NightTownInGame, NightRallyOpensOnItsLitWayAndLitWindows)
{
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    testsupport::HarnessOptions options;  // 800 x 600
    options.frameTime = kDt;
    GameHarness game(options);
    {
        GameHarness::UndrawnWalk walk(game);
        ASSERT_TRUE(game.enterMainMenu());
        CampaignData* campaign = testsupport::openWholeCampaign(game);
        ASSERT_NE(campaign, nullptr);
        ASSERT_EQ(campaign->getChallengeName(2, 0), "Ch3_NightRally");
    }
    GS_PlayOnly* play = testsupport::playChallenge(game, 2, 0);
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(game.lastFrameDrawn());
    ASSERT_EQ(play->rules->areas.size(), 1u);
    const AreaTrigger& goal = *play->rules->areas[0];
    const Ogre::Vector3 start = play->playerVehicle()->getMainNode()->_getDerivedPosition();
    const Screenshot shot = game.screenshot();
    testsupport::keepShot(shot, "night_rally_start");
    Ogre::Camera* camera = game.window()->getViewport(0)->getCamera();

    // The way: the map's lights, from the tank to the ring, none far from the one before.
    std::vector<Ogre::Vector3> lights;
    for (const SceneNodeRecord& r : play->sceneCreator->nodeRecords())
        for (const SceneReactorSlot& slot : r.reactors)
            if (slot.reactorName == "way_light" && r.node)
                lights.push_back(r.node->_getDerivedPosition());
    ASSERT_GE(lights.size(), 2u) << "no lit way on the map";
    const auto flat = [](Ogre::Vector3 p) { return p * Ogre::Vector3(1, 0, 1); };
    EXPECT_LE(flat(lights.front()).distance(flat(start)), kStep) << "the way starts at " << lights.front();
    for (size_t i = 1; i < lights.size(); ++i)
        EXPECT_LE(flat(lights[i]).distance(flat(lights[i - 1])), kStep) << "a gap before " << lights[i];
    EXPECT_LE(flat(lights.back()).distance(flat(goal.getPosition())), goal.getRadius() + kStep / 2)
        << "the way ends at " << lights.back() << ", the ring lies at " << goal.getPosition();

    // The first picture shows the way's first lights, bright on the dark ground beside them.
    std::ostringstream report;
    int lit = 0;
    for (const Ogre::Vector3& light : lights) {
        Ogre::Vector2 at;
        if (!inWindow(camera, light, shot, at))
            continue;
        std::vector<double> ground;
        for (int k = 0; k < 8; ++k) {
            const float a = Ogre::Math::TWO_PI * static_cast<float>(k) / 8.0f;
            Ogre::Vector2 beside;
            if (inWindow(camera, flat(light) + Ogre::Vector3(std::cos(a), 0.0f, std::sin(a)) * 5.0f, shot, beside))
                ground.push_back(testsupport::luminance(shot.at(static_cast<int>(beside.x), static_cast<int>(beside.y))));
        }
        if (ground.empty())
            continue;
        const double l = testsupport::luminance(shot.at(static_cast<int>(at.x), static_cast<int>(at.y)));
        const double g = testsupport::median(ground);
        report << light << ": " << l << " on " << g << "; ";
        lit += (l + 0.05) / (g + 0.05) >= 3.0 ? 1 : 0;
    }
    EXPECT_GE(lit, 3) << report.str();

    // Once the countdown's shade has faded, the windows that show, against the walls they hang on:
    // the same pixels drawn without them.
    game.runFrames(16);
    std::vector<Ogre::MovableObject*> windows;
    for (const auto& [name, object] : camera->getSceneManager()->getMovableObjects("Entity")) {
        const auto* entity = static_cast<const Ogre::Entity*>(object);
        const std::string& mesh = entity->getMesh()->getName();
        if (entity->isVisible() && entity->isInScene() && mesh.size() > 13 &&
            mesh.compare(mesh.size() - 13, 13, "_windows.mesh") == 0)
            windows.push_back(object);
    }
    ASSERT_FALSE(windows.empty()) << "no windows in the town";
    // The scene as the play camera draws it, without the HUD: a panel of it lies over the top of
    // the view, where the first houses show.
    Ogre::Viewport* viewport = game.window()->getViewport(0);
    viewport->setOverlaysEnabled(false);
    const Screenshot withPanes = testsupport::drawnWithout(game, {});
    const Screenshot walls = testsupport::drawnWithout(game, windows);
    viewport->setOverlaysEnabled(true);
    std::vector<double> pane, wall;
    for (int y = 0; y < walls.height(); ++y)
        for (int x = 0; x < walls.width(); ++x)
            if (!withPanes.at(x, y).near(walls.at(x, y), 3)) {
                pane.push_back(testsupport::luminance(withPanes.at(x, y)));
                wall.push_back(testsupport::luminance(walls.at(x, y)));
            }
    ASSERT_GE(pane.size(), 100u) << "no window in the view";
    const double p = testsupport::median(pane), w = testsupport::median(wall);
    report << "windows " << p << " on walls " << w << " (" << pane.size() << " px)";
    EXPECT_GE((p + 0.05) / (w + 0.05), 3.0) << "panes " << p << ", walls " << w;
    std::cout << "night town: " << report.str() << "\n";
}

}  // namespace night_town_in_game
