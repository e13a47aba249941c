// Meltdown's mothership as the play camera shows it at 800 x 600, with a player at the controls who
// shoots only the largest thing in view, judged by the outlines the window's pixels show (the
// window drawn again without the enemies: the pixels that change are theirs). Its outline is at
// least three times as wide as a wisp's at the same distance, and so played, Meltdown is won: the
// mothership a wreck before the countdown ends. Keys and the mouse are all the player uses.
#include "core/CampaignData.h"
#include "core/GamePlayData.h"
#include "core/GameSession.h"
#include "definitions/OvniParams.h"
#include "play/GS_PlayOnly.h"
#include "support/GameHarness.h"
#include "support/PlayTestSupport.h"
#include "support/ScreenOutline.h"
#include "support/SightPlayer.h"
#include "world/objects/GameObjectData.h"
#include "world/objects/GameObjectManager.h"
#include "world/objects/Ovni.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace mothership_in_game {

using testsupport::GameHarness;
using testsupport::Outline;

namespace {

// It stops short of a target 20 units off its middle, and backs away from one nearer than 10 (the
// mothership can warp in over the tank): a tank under the mothership's rim fires from inside its
// hull, where its rounds hit nothing.
constexpr float kTargetNear = 20.0f, kHomeNear = 20.0f, kStandOff = 10.0f;
// The player looks the enemies over this many times a second and keeps to its pick in between.
constexpr float kReadingsPerSecond = 4.0f;
// Longer than the countdown.
constexpr float kLongestPlay = 200.0f;

// Widths in the window times the distance along the view: alike for things of one width at any
// distance.
struct Widths {
    std::vector<float> values;
    float median() const
    {
        if (values.empty())
            return 0.0f;
        std::vector<float> v = values;
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    }
};

struct MeltdownPlay {
    uint32_t phase = PLAYPHASE_PLAYING;
    float seconds = 0.0f;
    float score = 0.0f;
    float mothershipsDown = 0.0f;
    int readings = 0;
    int mothershipPicked = 0;  // readings in which the mothership was the largest thing in view
    Widths wisp, mothership;

    std::string describe() const
    {
        std::ostringstream out;
        out << "phase " << phase << " after " << seconds << " s, score " << score << ", motherships down "
            << mothershipsDown << ", " << readings << " readings (mothership the largest in " << mothershipPicked
            << "), wisp width " << wisp.median() << " (" << wisp.values.size() << "), mothership width "
            << mothership.median() << " (" << mothership.values.size() << ")";
        return out.str();
    }
};

bool isEnemyInView(const GameObject* o, testsupport::SightPlayer& player, Ogre::Camera* camera, Ogre::Vector2& where)
{
    return o && o->getData() && o->getData()->team != GameObjectManager::kPlayerTeam && o->getCollisionEntity() &&
           o->getHP() > 0.0f &&
           player.pointInView(camera, o->getCollisionEntity()->getWorldBoundingBox(true).getCenter(), where);
}

MeltdownPlay playMeltdown(float frameTime, const std::string& name)
{
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    testsupport::HarnessOptions options;  // 800 x 600
    options.frameTime = frameTime;
    // The player drives by the camera's view and picks by the outlines, which draw the window
    // themselves: the frames between need not be drawn.
    options.drawEvery = 4;
    GameHarness game(options);
    MeltdownPlay result;
    EXPECT_TRUE(game.enterMainMenu());
    CampaignData* campaign = testsupport::openWholeCampaign(game);
    EXPECT_NE(campaign, nullptr);
    if (!campaign)
        return result;
    EXPECT_EQ(campaign->getChallengeName(1, 3), "Ch2_Meltdown");
    GS_PlayOnly* play = testsupport::playChallenge(game, 1, 3);
    EXPECT_NE(play, nullptr);
    if (!play)
        return result;

    Ogre::Camera* camera = game.window()->getViewport(0)->getCamera();
    const int w = static_cast<int>(game.window()->getWidth()), h = static_cast<int>(game.window()->getHeight());
    testsupport::SightPlayer player(game, play, frameTime, kTargetNear, kHomeNear);
    const GameObject* largest = nullptr;  // at the last reading
    player.keepOffTargetsBy(kStandOff);
    player.setTargetFilter([&](const GameObject& enemy, const Ogre::Vector2&) { return &enemy == largest; });
    const int readEvery = std::max(1, static_cast<int>(std::lround(1.0f / (kReadingsPerSecond * frameTime))));
    bool shotKept = false;

    // What the player sees: each enemy in view and the outline its middle lies in.
    const auto read = [&] {
        struct Seen {
            const GameObject* o;
            Ogre::Vector2 where;
            const Outline* outline = nullptr;
        };
        std::vector<Seen> seen;
        std::vector<Ogre::Entity*> bodies;
        // The picture as the player saw it, kept for a look once the mothership is measured.
        const testsupport::Screenshot view = shotKept ? testsupport::Screenshot(0, 0, {}) : game.screenshot();
        for (const GameObjectManager::Slot& slot : play->objects->slots()) {
            Ogre::Vector2 where;
            const GameObject* o = slot.free ? nullptr : slot.object;
            if (!isEnemyInView(o, player, camera, where))
                continue;
            seen.push_back({o, where});
            const std::vector<Ogre::Entity*> own = testsupport::entitiesOf(o->getMainNode());
            bodies.insert(bodies.end(), own.begin(), own.end());
        }
        const std::vector<Outline> outlines = testsupport::outlinesOf(game, bodies);
        largest = nullptr;
        float widest = 0.0f;
        for (Seen& s : seen) {
            for (const Outline& o : outlines)
                if (o.contains(s.where)) {
                    s.outline = &o;  // the biggest patch round it
                    break;
                }
            if (s.outline && s.outline->width() > widest) {
                widest = s.outline->width();
                largest = s.o;
            }
        }
        ++result.readings;
        // A measure of a body's width: its outline alone (no other enemy's middle in it), clear
        // of the window's edges, well after its warp-in.
        for (const Seen& s : seen) {
            const auto* ovni = dynamic_cast<const Ovni*>(s.o);
            if (!s.outline || !ovni || !ovni->getOvniParams() || s.outline->min.x <= 0 || s.outline->min.y <= 0 ||
                s.outline->max.x >= w - 1 || s.outline->max.y >= h - 1 ||
                std::count_if(seen.begin(), seen.end(), [&](const Seen& t) { return t.outline == s.outline; }) != 1)
                continue;
            const float depth = -(camera->getViewMatrix() * s.o->getMainNode()->_getDerivedPosition()).z;
            const std::string kind = ovni->getOvniParams()->getName();
            if (kind == "monolith_mother") {
                result.mothership.values.push_back(s.outline->width() * depth);
                result.mothershipPicked += largest == s.o ? 1 : 0;
                if (!shotKept) {
                    testsupport::keepShot(view, name + "_mothership");
                    shotKept = true;
                }
            } else if (kind == "wisp") {
                result.wisp.values.push_back(s.outline->width() * depth);
            }
        }
    };

    GamePlayData* d = play->playData;
    for (int frame = 0; d->playPhase == PLAYPHASE_PLAYING && result.seconds < kLongestPlay; ++frame) {
        if (frame % readEvery == 0)
            read();
        player.decide();
        if (!game.frame())
            break;
        result.seconds += frameTime;
    }
    player.letGo();
    testsupport::keepShot(game.screenshot(), name + "_end");
    result.phase = d->playPhase;
    result.score = d->mechaVars[0].value;
    result.mothershipsDown = d->mechaVars[2].value;
    return result;
}

void expectTheLargestThingIsTheMothershipAndShootingItWins(float frameTime)
{
    const std::string fps = std::to_string(static_cast<int>(std::lround(1.0f / frameTime)));
    const MeltdownPlay play = playMeltdown(frameTime, "meltdown_" + fps);
    ::testing::Test::RecordProperty("meltdown at " + fps + " fps", play.describe());
    std::cout << "Meltdown at " << fps << " fps: " << play.describe() << "\n";
    // Each width measured a few times: a tree or a house before a body cuts one measure short.
    ASSERT_GE(play.wisp.values.size(), 5u) << play.describe();
    ASSERT_GE(play.mothership.values.size(), 5u) << play.describe();
    EXPECT_GE(play.mothership.median(), 3.0f * play.wisp.median()) << play.describe();
    EXPECT_EQ(play.phase, static_cast<uint32_t>(PLAYPHASE_CLEARED)) << play.describe();
    EXPECT_GE(play.mothershipsDown, 1.0f) << play.describe();
}

}  // namespace

TEST(MothershipInGame, ItDwarfsAWispAndShootingTheLargestThingInViewWinsMeltdownAtSixtyFramesASecond)
{
    expectTheLargestThingIsTheMothershipAndShootingItWins(1.0f / 60.0f);
}

TEST(MothershipInGame, ItDwarfsAWispAndShootingTheLargestThingInViewWinsMeltdownAtFifteenFramesASecond)
{
    expectTheLargestThingIsTheMothershipAndShootingItWins(1.0f / 15.0f);
}

}  // namespace mothership_in_game
