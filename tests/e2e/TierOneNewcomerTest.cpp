// The first tier of challenges as a newcomer plays it: each frame the player looks at the screen,
// picks the nearest Ovni that shows in it, puts the pointer on it, holds fire and drives toward
// it; with none in view it drives toward the middle of the square. Nothing is placed, damaged or
// booked by the test: keys and the mouse are all it uses. A try is retried by clicking Retry on
// the end panel and must lead to a new try of the same challenge; a challenge done with, the
// player clicks Continue and plays the next one from its mission info.
//
// Such a player wins a medal (bronze or better) in each challenge of the tier most times: in at
// least two tries of three at 60 frames a second, and at least one of three at 15. Every Ovni shot
// fired during the tries leaves from a place in the view.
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
    // Minutes of play: the newcomer reads the world through the camera, so most frames go undrawn.
    options.drawEvery = 4;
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
    bool medal = false;  // bronze or better, as the campaign booked it
    float result = 0.0f;  // the result the play booked at its end: a score, or a time in seconds
    float seconds = 0.0f;
    uint32_t kills = 0;
    int enemyShots = 0;
    std::vector<Ogre::Vector3> shotsOutOfView;  // where they left from
};

struct ChallengeTries {
    std::string level;
    std::vector<Try> tries;
    int medals() const
    {
        return static_cast<int>(std::count_if(tries.begin(), tries.end(), [](const Try& t) { return t.medal; }));
    }
};

// One try, from the Playing phase to the end panel shown and faded in; false in `ended` when the
// panel did not come.
Try playOnce(GameHarness& game, GS_PlayOnly* play, float frameTime, const std::string& name, bool& ended)
{
    Try t;
    Newcomer player(game, play, frameTime);
    std::set<std::pair<const Projectile*, uint32_t>> known;
    bool shotKept = false;
    testsupport::keepShot(game.screenshot(), name + "_start");
    while (play->playData->playPhase == PLAYPHASE_PLAYING && t.seconds < 240.0f) {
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
    t.kills = play->playData->totalKills();
    ended = game.runUntil([&] { return play->endStage == 3; }, static_cast<int>(30.0f / frameTime)) &&
            game.runUntil([&] { return play->endMenu->fadeTime == 0.0f; }, static_cast<int>(3.0f / frameTime));
    // Booked in the end's first frame: the result and whether the campaign gave a medal for it.
    t.result = play->playData->resultValue;
    t.medal = play->medalWon != 0;
    return t;
}

std::string describe(const std::vector<ChallengeTries>& challenges)
{
    std::ostringstream out;
    for (const ChallengeTries& c : challenges) {
        out << c.level << ":";
        for (const Try& t : c.tries)
            out << " " << (t.medal ? "medal " : t.cleared ? "cleared " : "failed ") << t.result << " (" << t.kills
                << " kills, " << t.seconds << " s);";
        out << " ";
    }
    return out.str();
}

// Clicks the end panel's button where it shows (at 320 pixels the panel is wider than the view)
// and waits for the next play to reach its Playing phase. Null when any step did not come.
GS_PlayOnly* nextPlayFromEndPanel(GameHarness& game, MyGUI::Button* button, float frameTime)
{
    if (!button->getVisible() || !button->getEnabled())
        return nullptr;
    const MyGUI::IntCoord c = button->getAbsoluteCoord();
    const int w = static_cast<int>(game.window()->getWidth()), h = static_cast<int>(game.window()->getHeight());
    const int left = std::max(c.left, 0), right = std::min(c.left + c.width, w - 1);
    const int top = std::max(c.top, 0), bottom = std::min(c.top + c.height, h - 1);
    if (left >= right || top >= bottom)
        return nullptr;
    game.click((left + right) / 2, (top + bottom) / 2);
    const bool next = game.runUntil(
        [&] {
            const auto* now = game.stateAs<GS_PlayOnly>();
            return now && now->endStage == 0;  // the old play stays at 3 until it is gone
        },
        static_cast<int>(10.0f / frameTime));
    return next ? testsupport::playUntilPlaying(game) : nullptr;
}

// Plays the tier's challenges in order from the first: each until `wins` tries won a medal or
// three tries were played, whichever comes first (a fourth try could not change the outcome);
// then on to the next with Continue, once the medals were won.
std::vector<ChallengeTries> playTierOne(float frameTime, int wins, const std::string& name)
{
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    GameHarness game(newcomerOptions(frameTime));
    GS_PlayOnly* play = testsupport::startFirstChallenge(game);
    EXPECT_NE(play, nullptr);
    std::vector<ChallengeTries> done;
    CampaignData* campaign = game.session()->campaign;
    EXPECT_NE(campaign, nullptr);
    if (!play || !campaign)
        return done;
    const uint32_t count = campaign->getChallengeCount(0);
    EXPECT_EQ(count, 3u);
    for (uint32_t c = 0; c < count; ++c) {
        const ChallengeDef* challenge = campaign->getChallenge(0, c);
        EXPECT_EQ(game.session()->selectedTier, 0u);
        EXPECT_EQ(game.session()->selectedChallenge, c);
        EXPECT_EQ(game.session()->getLevelName(), challenge->name);
        done.push_back({challenge->name, {}});
        int won = 0;
        for (int attempt = 1; attempt <= 3; ++attempt) {
            bool ended = false;
            const Try t = playOnce(game, play, frameTime, name + "_1-" + std::to_string(c + 1) + "_" +
                                                           std::to_string(attempt), ended);
            done.back().tries.push_back(t);
            EXPECT_TRUE(ended) << challenge->name << " try " << attempt << " showed no end panel";
            if (!ended)
                return done;
            won += t.medal ? 1 : 0;
            EXPECT_TRUE(t.shotsOutOfView.empty())
                << challenge->name << ": " << t.shotsOutOfView.size() << " of " << t.enemyShots
                << " Ovni shots left from out of view, the first at " << t.shotsOutOfView.front();
            if (won >= wins || won + (3 - attempt) < wins || attempt == 3)
                break;
            // Retry as a player does: the pointer onto Retry and a click. Return alone would choose
            // whatever button the pointer was left over (after aiming at a saucer in the middle of
            // the view, often Quit or Continue).
            play = nextPlayFromEndPanel(game, play->endMenu->retryButton(), frameTime);
            EXPECT_NE(play, nullptr) << challenge->name << " try " << attempt << " was not followed by another";
            if (!play)
                return done;
        }
        if (won < wins || c + 1 == count)
            break;
        play = nextPlayFromEndPanel(game, play->endMenu->continueButton(), frameTime);
        EXPECT_NE(play, nullptr) << "Continue after " << challenge->name << " led to no play";
        if (!play)
            break;
    }
    return done;
}

void expectMedals(const std::vector<ChallengeTries>& challenges, int wins)
{
    const std::string tries = describe(challenges);
    ::testing::Test::RecordProperty("tries", tries);
    std::cout << "tries: " << tries << "\n";
    for (const ChallengeTries& c : challenges)
        EXPECT_GE(c.medals(), wins) << c.level << ": " << tries;
    EXPECT_EQ(challenges.size(), 3u) << "not every challenge was played: " << tries;
}

}  // namespace

TEST(TierOneNewcomer, WinsAMedalInEachChallengeInTwoOfThreeTriesAtSixtyFramesASecond)
{
    expectMedals(playTierOne(1.0f / 60.0f, 2, "newcomer60"), 2);
}

TEST(TierOneNewcomer, WinsAMedalInEachChallengeInOneOfThreeTriesAtFifteenFramesASecond)
{
    expectMedals(playTierOne(1.0f / 15.0f, 1, "newcomer15"), 1);
}
