// The first challenge as a newcomer plays it: each frame the player looks at the screen, picks the
// nearest Ovni that shows in it, puts the pointer on it, holds fire and drives toward it; with
// none in view it drives toward the middle of the square. Nothing is placed, damaged or booked by
// the test: keys and the mouse are all it uses. A try is retried by clicking Retry on the end
// panel, and must lead to a new try of the same challenge.
//
// Such a player wins bronze most times: at least two tries of three at 60 frames a second, and at
// least one of three at 15. Every Ovni shot fired during the tries leaves from a place in the view.
#include "core/CampaignData.h"
#include "core/GamePlayData.h"
#include "core/GameSession.h"
#include "core/GameSettings.h"
#include "play/GS_PlayOnly.h"
#include "play/Priget_EndPlayMenu.h"
#include "support/GameHarness.h"
#include "support/PlayTestSupport.h"
#include "world/objects/GameObjectManager.h"
#include "world/objects/GroundVehicle.h"
#include "world/objects/Ovni.h"
#include "world/weapons/Projectile.h"
#include "world/weapons/ProjectileManager.h"

#include <MyGUI.h>
#include <Ogre.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using testsupport::GameHarness;
using testsupport::HarnessOptions;

namespace {

constexpr int kPlayerTeam = 1;

HarnessOptions newcomerOptions(float frameTime)
{
    HarnessOptions options;
    options.frameTime = frameTime;
    // A small window keeps minutes of play cheap; the view keeps the 4:3 shape of 800 x 600.
    options.width = 320;
    options.height = 240;
    options.adjustSettings = [](GameSettings& settings) { settings.WorldQuality = 3; };
    return options;
}

class Newcomer {
public:
    Newcomer(GameHarness& game, GS_PlayOnly* play, float frameTime) : game_(game), play_(play), dt_(frameTime) {}

    // Input for the next frame, from what the screen shows.
    void decide()
    {
        GroundVehicle* tank = play_->playerVehicle();
        if (!tank || !(tank->getHP() > 0.0f)) {
            letGo();
            return;
        }
        const Ogre::Vector3 at = tank->getMainNode()->_getDerivedPosition();
        Ogre::Vector2 pointer;
        const Ovni* target = nearestInView(at, pointer);
        if (target) {
            game_.moveMouseTo(static_cast<int>(pointer.x), static_cast<int>(pointer.y));
            trigger(true);
            steer(*tank, target->getMainNode()->_getDerivedPosition(), 10.0f);
        } else {
            trigger(false);
            steer(*tank, Ogre::Vector3::ZERO, 25.0f);
        }
    }

    void letGo()
    {
        drive(false, false, false, false);
        trigger(false);
    }

    // Where an Ovni's body shows in the window; false when it does not.
    bool onScreen(const Ovni* ovni, Ogre::Vector2& where) const
    {
        Ogre::Camera* camera = game_.window()->getViewport(0)->getCamera();
        return pointInView(camera, ovni->getCollisionEntity()->getWorldBoundingBox(true).getCenter(), where);
    }

    bool pointInView(Ogre::Camera* camera, const Ogre::Vector3& point, Ogre::Vector2& where) const
    {
        const int w = static_cast<int>(game_.window()->getWidth()), h = static_cast<int>(game_.window()->getHeight());
        where = testsupport::toScreen(camera, point, w, h);
        return camera->isVisible(point) && where.x >= 0 && where.y >= 0 && where.x < w && where.y < h;
    }

private:
    const Ovni* nearestInView(const Ogre::Vector3& at, Ogre::Vector2& pointer) const
    {
        const Ovni* best = nullptr;
        float bestDistance = 1e9f;
        for (const GameObjectManager::Slot& slot : play_->objects->slots())
            if (const auto* o = slot.free ? nullptr : dynamic_cast<const Ovni*>(slot.object)) {
                Ogre::Vector2 where;
                if (!(o->getHP() > 0.0f) || !onScreen(o, where))
                    continue;
                const float d = o->getMainNode()->_getDerivedPosition().distance(at);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = o;
                    pointer = where;
                }
            }
        return best;
    }

    // Turn toward the goal, drive on while it is farther than `near` and roughly ahead; a tank that
    // stands still for a second under a held forward key backs off turning, as a player would.
    void steer(const GroundVehicle& tank, const Ogre::Vector3& goal, float near)
    {
        const Ogre::Vector3 at = tank.getMainNode()->_getDerivedPosition();
        Ogre::Vector3 heading = tank.getMainNode()->_getDerivedOrientation() * Ogre::Vector3::NEGATIVE_UNIT_Z;
        Ogre::Vector3 toGoal = goal - at;
        heading.y = toGoal.y = 0.0f;
        const float distance = toGoal.length();
        const float angle = Ogre::Math::ATan2(heading.crossProduct(toGoal).y, heading.dotProduct(toGoal)).valueDegrees();
        if (backing_ > 0.0f) {
            backing_ -= dt_;
            drive(false, true, true, false);
            return;
        }
        const bool onward = distance > near && std::fabs(angle) < 60.0f;
        drive(onward, false, angle > 6.0f, angle < -6.0f);
        stuck_ = onward && std::fabs(tank.getSpeed()) < 1.0f ? stuck_ + dt_ : 0.0f;
        if (stuck_ > 1.0f) {
            backing_ = 0.8f;
            stuck_ = 0.0f;
        }
    }

    void key(OIS::KeyCode code, bool down)
    {
        if (down && !game_.keyboard().isKeyDown(code))
            game_.press(code);
        else if (!down && game_.keyboard().isKeyDown(code))
            game_.release(code);
    }

    void drive(bool forward, bool back, bool left, bool right)
    {
        key(OIS::KC_W, forward);
        key(OIS::KC_S, back);
        key(OIS::KC_A, left);
        key(OIS::KC_D, right);
    }

    void trigger(bool down)
    {
        if (down && !firing_)
            game_.mouseDown();
        else if (!down && firing_)
            game_.mouseUp();
        firing_ = down;
    }

    GameHarness& game_;
    GS_PlayOnly* play_;
    float dt_;
    bool firing_ = false;
    float stuck_ = 0.0f, backing_ = 0.0f;
};

struct Try {
    bool cleared = false;
    float score = 0.0f;
    float seconds = 0.0f;
    uint32_t kills = 0;
    int enemyShots = 0;
    std::vector<Ogre::Vector3> shotsOutOfView;  // where they left from
};

// One try, from the Playing phase to the end panel.
Try playOnce(GameHarness& game, GS_PlayOnly* play, float frameTime, const std::string& name)
{
    Try t;
    Newcomer player(game, play, frameTime);
    std::set<std::pair<const Projectile*, uint32_t>> known;
    bool shotKept = false;
    while (play->playData->playPhase == PLAYPHASE_PLAYING && t.seconds < 200.0f) {
        player.decide();
        if (!game.frame())
            break;
        t.seconds += frameTime;
        // Every enemy round is seen in the frame it was fired: its first tick starts at the muzzle.
        Ogre::Camera* camera = game.window()->getViewport(0)->getCamera();
        std::set<std::pair<const Projectile*, uint32_t>> now;
        for (uint32_t i = 0; i < play->projectiles->slotCount(); ++i) {
            const Projectile* p = play->projectiles->projectileInSlot(i);
            if (!p || p->getRecord()->team == kPlayerTeam)
                continue;
            const std::pair<const Projectile*, uint32_t> id(p, p->getRecord()->serial);
            now.insert(id);
            if (known.count(id))
                continue;
            ++t.enemyShots;
            Ogre::Vector2 where;
            if (!player.pointInView(camera, p->getLastPosition(), where))
                t.shotsOutOfView.push_back(p->getLastPosition());
        }
        known = std::move(now);
        if (!shotKept && play->playData->totalKills() >= 3) {
            testsupport::keepShot(game.screenshot(), name + "_fight");
            shotKept = true;
        }
    }
    player.letGo();
    t.cleared = play->playData->playPhase == PLAYPHASE_CLEARED;
    t.score = play->playData->getMechaValue(0);
    t.kills = play->playData->totalKills();
    return t;
}

std::string describe(const std::vector<Try>& tries)
{
    std::ostringstream out;
    for (const Try& t : tries)
        out << (t.cleared ? "cleared " : "failed ") << t.score << " (" << t.kills << " kills, " << t.seconds
            << " s); ";
    return out.str();
}

// From the end of a try: the end panel up and faded in, Retry clicked where it shows, and the
// next play of the same challenge in its Playing phase. False when any step did not come.
bool retryFromEndPanel(GameHarness& game, GS_PlayOnly* play, float frameTime)
{
    if (!game.runUntil([&] { return play->endStage == 3; }, static_cast<int>(30.0f / frameTime)))
        return false;
    if (!game.runUntil([&] { return play->endMenu->fadeTime == 0.0f; }, static_cast<int>(3.0f / frameTime)))
        return false;
    // The part of the button inside the window: at 320 pixels the panel is wider than the view.
    const MyGUI::IntCoord c = play->endMenu->retryButton()->getAbsoluteCoord();
    const int w = static_cast<int>(game.window()->getWidth()), h = static_cast<int>(game.window()->getHeight());
    const int left = std::max(c.left, 0), right = std::min(c.left + c.width, w - 1);
    const int top = std::max(c.top, 0), bottom = std::min(c.top + c.height, h - 1);
    if (left >= right || top >= bottom)
        return false;
    game.click((left + right) / 2, (top + bottom) / 2);
    const bool next = game.runUntil(
        [&] {
            const auto* now = game.stateAs<GS_PlayOnly>();
            return now && now->endStage == 0;  // the old play stays at 3 until it is gone
        },
        static_cast<int>(10.0f / frameTime));
    return next && testsupport::playUntilPlaying(game) != nullptr;
}

// Tries the first challenge until `wins` tries have cleared it with bronze or three tries were
// played, whichever comes first (a fourth try could not change the outcome).
std::vector<Try> playTries(float frameTime, int wins, const std::string& name)
{
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    GameHarness game(newcomerOptions(frameTime));
    GS_PlayOnly* play = testsupport::startFirstChallenge(game);
    EXPECT_NE(play, nullptr);
    std::vector<Try> tries;
    if (!play)
        return tries;
    EXPECT_EQ(game.session()->getLevelName(), "Ch1_FirstContact");
    const ChallengeDef* challenge = game.session()->campaign->getChallenge(0, 0);
    EXPECT_NE(challenge, nullptr);
    if (!challenge)
        return tries;
    int won = 0;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        const Try t = playOnce(game, play, frameTime, name + "_" + std::to_string(attempt));
        tries.push_back(t);
        if (t.cleared) {
            EXPECT_GE(t.score, challenge->bronzeThreshold);
            ++won;
        }
        EXPECT_TRUE(t.shotsOutOfView.empty())
            << t.shotsOutOfView.size() << " of " << t.enemyShots << " Ovni shots left from out of view, the first at "
            << t.shotsOutOfView.front();
        if (won >= wins || won + (3 - attempt) < wins || attempt == 3)
            break;
        // Retry from the end panel as a player does: the pointer onto Retry and a click. Return alone
        // would choose whatever button the pointer was left over (after aiming at a saucer in the
        // middle of the view, often Quit or Continue).
        const bool retried = retryFromEndPanel(game, play, frameTime);
        EXPECT_TRUE(retried) << "try " << attempt << " was not followed by another";
        if (!retried)
            break;
        play = game.stateAs<GS_PlayOnly>();
        EXPECT_EQ(game.session()->getLevelName(), "Ch1_FirstContact");
        EXPECT_EQ(game.session()->selectedTier, 0u);
        EXPECT_EQ(game.session()->selectedChallenge, 0u);
    }
    return tries;
}

int clearedCount(const std::vector<Try>& tries)
{
    int n = 0;
    for (const Try& t : tries)
        n += t.cleared ? 1 : 0;
    return n;
}

}  // namespace

TEST(FirstChallengeNewcomer, WinsBronzeInTwoOfThreeTriesAtSixtyFramesASecond)
{
    const std::vector<Try> tries = playTries(1.0f / 60.0f, 2, "newcomer60");
    ::testing::Test::RecordProperty("tries", describe(tries));
    std::cout << "tries: " << describe(tries) << "\n";
    EXPECT_GE(clearedCount(tries), 2) << describe(tries);
}

TEST(FirstChallengeNewcomer, WinsBronzeInOneOfThreeTriesAtFifteenFramesASecond)
{
    const std::vector<Try> tries = playTries(1.0f / 15.0f, 1, "newcomer15");
    ::testing::Test::RecordProperty("tries", describe(tries));
    std::cout << "tries: " << describe(tries) << "\n";
    EXPECT_GE(clearedCount(tries), 1) << describe(tries);
}
