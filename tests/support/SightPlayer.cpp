#include "support/SightPlayer.h"

#include "core/GameSettings.h"
#include "play/AreaTrigger.h"
#include "play/GS_PlayOnly.h"
#include "play/GameRulesManager.h"
#include "support/GameHarness.h"
#include "support/PlayTestSupport.h"
#include "support/ScreenColour.h"
#include "world/objects/GameObjectData.h"
#include "world/objects/GameObjectManager.h"
#include "world/objects/GroundVehicle.h"
#include "world/weapons/PickUpWeapon.h"

#include <Ogre.h>

#include <cmath>

namespace testsupport {

HarnessOptions sightPlayWindow(float frameTime)
{
    HarnessOptions options;
    options.frameTime = frameTime;
    options.width = 320;
    options.height = 240;
    options.adjustSettings = [](GameSettings& settings) { settings.WorldQuality = 3; };
    options.drawEvery = 4;
    return options;
}

SightPlayer::SightPlayer(GameHarness& game, GS_PlayOnly* play, float frameTime, float targetNear, float homeNear)
    : game_(game), play_(play), dt_(frameTime), targetNear_(targetNear), homeNear_(homeNear)
{
}

void SightPlayer::useBeginnerHands(const BeginnerHands& hands)
{
    beginner_ = true;
    hands_ = hands;
    random_.seed(hands.seed);
    seen_.clear();
    clock_ = lastDecision_ = 0.0f;
    decided_ = false;
}

void SightPlayer::decide()
{
    if (beginner_) {
        decideAsABeginner();
        return;
    }
    const View view = look();
    act(view, view.pointer, dt_);
}

// Every frame is seen and kept a moment; a decision comes when its time has come, on the view of a
// reaction's time before, and nothing changes between decisions.
void SightPlayer::decideAsABeginner()
{
    clock_ += dt_;
    seen_.push_back(look());
    seen_.back().time = clock_;
    const float seenAt = clock_ - hands_.reaction;
    // The one view to act on next is the latest at or before `seenAt`; older ones go.
    while (seen_.size() > 1 && seen_[1].time <= seenAt + 1e-4f)
        seen_.pop_front();
    if (decided_ && clock_ - lastDecision_ < 1.0f / hands_.decisionsPerSecond - 1e-4f)
        return;
    if (seen_.front().time > seenAt + 1e-4f)
        return;  // nothing seen long enough ago yet
    const View& view = seen_.front();
    const float elapsed = decided_ ? clock_ - lastDecision_ : dt_;
    lastDecision_ = clock_;
    decided_ = true;
    act(view, view.target ? view.pointer + offTheMiddle(view.reach) : view.pointer, elapsed);
}

// A point spread evenly over the ellipse of half-axes `reach` about the middle.
Ogre::Vector2 SightPlayer::offTheMiddle(const Ogre::Vector2& reach)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float r = std::sqrt(unit(random_));
    const float a = unit(random_) * Ogre::Math::TWO_PI;
    return {reach.x * r * std::cos(a), reach.y * r * std::sin(a)};
}

SightPlayer::View SightPlayer::look() const
{
    View view;
    GroundVehicle* tank = play_->playerVehicle();
    if (!tank || !(tank->getHP() > 0.0f))
        return view;
    view.alive = true;
    view.at = tank->getMainNode()->_getDerivedPosition();
    view.heading = tank->getMainNode()->_getDerivedOrientation() * Ogre::Vector3::NEGATIVE_UNIT_Z;
    view.speed = tank->getSpeed();
    view.secondaryRounds = hasSecondaryRounds(*tank);
    if (const GameObject* target = nearestEnemyInView(view.at, view.pointer)) {
        view.target = true;
        view.targetAt = target->getMainNode()->_getDerivedPosition();
        view.reach = reachInView(game_.window()->getViewport(0)->getCamera(), *target);
    }
    view.beacon = beaconInView(view.beaconCentre, view.beaconRadius);
    return view;
}

void SightPlayer::act(const View& view, const Ogre::Vector2& pointer, float elapsed)
{
    if (!view.alive) {
        letGo();
        return;
    }
    if (view.target) {
        game_.moveMouseTo(static_cast<int>(pointer.x), static_cast<int>(pointer.y));
        trigger(true, view.secondaryRounds);
    } else {
        trigger(false, false);
    }
    if (view.beacon) {
        // Into the ring and stay there: well inside it the tank brakes to a stand and only shoots
        // (a tank left to roll carries on through the ring and out).
        Ogre::Vector3 toBeacon = view.beaconCentre - view.at;
        toBeacon.y = 0.0f;
        if (toBeacon.length() > view.beaconRadius * 0.8f)
            steer(view, view.beaconCentre, view.beaconRadius * 0.8f, elapsed);
        else
            drive(view.speed < -3.0f, view.speed > 3.0f, false, false);
    } else if (view.target && !racing_) {
        Ogre::Vector3 toTarget = view.targetAt - view.at;
        toTarget.y = 0.0f;
        if (toTarget.length() < standOff_)
            backAwayFrom(view, view.targetAt);
        else
            steer(view, view.targetAt, targetNear_, elapsed);
    } else {
        steer(view, home_, homeNear_, elapsed);
    }
}

void SightPlayer::letGo()
{
    drive(false, false, false, false);
    trigger(false, false);
}

bool SightPlayer::pointInView(Ogre::Camera* camera, const Ogre::Vector3& point, Ogre::Vector2& where) const
{
    const int w = static_cast<int>(game_.window()->getWidth()), h = static_cast<int>(game_.window()->getHeight());
    where = toScreen(camera, point, w, h);
    return camera->isVisible(point) && where.x >= 0 && where.y >= 0 && where.x < w && where.y < h;
}

const GameObject* SightPlayer::nearestEnemyInView(const Ogre::Vector3& at, Ogre::Vector2& pointer) const
{
    Ogre::Camera* camera = game_.window()->getViewport(0)->getCamera();
    const GameObject* best = nullptr;
    float bestDistance = 1e9f;
    for (const GameObjectManager::Slot& slot : play_->objects->slots()) {
        const GameObject* o = slot.free ? nullptr : slot.object;
        if (!o || !o->getData() || o->getData()->team == GameObjectManager::kPlayerTeam || !o->getCollisionEntity() ||
            !(o->getHP() > 0.0f))
            continue;
        Ogre::Vector2 where;
        const Ogre::Vector3 body = o->getCollisionEntity()->getWorldBoundingBox(true).getCenter();
        if (!pointInView(camera, body, where) || (filter_ && !filter_(*o, where)))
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

Ogre::Vector2 SightPlayer::reachInView(Ogre::Camera* camera, const GameObject& o) const
{
    const int w = static_cast<int>(game_.window()->getWidth()), h = static_cast<int>(game_.window()->getHeight());
    Ogre::Vector2 low, high;
    // A body reaching behind the camera has no outline: the pointer goes on its middle.
    if (!screenRect(camera, o.getCollisionEntity()->getWorldBoundingBox(true), w, h, low, high))
        return Ogre::Vector2::ZERO;
    return (high - low) * 0.5f;
}

bool SightPlayer::beaconInView(Ogre::Vector3& centre, float& radius) const
{
    if (!play_->rules)
        return false;
    Ogre::Camera* camera = game_.window()->getViewport(0)->getCamera();
    for (const auto& area : play_->rules->areas) {
        if (!area || !area->getEntity() || !area->getEntity()->isVisible())
            continue;
        const Ogre::Vector3 c = area->getPosition();
        const float r = area->getRadius();
        Ogre::Vector2 where;
        bool seen = pointInView(camera, c, where);
        for (int i = 0; i < 8 && !seen; ++i) {
            const Ogre::Radian a(Ogre::Math::TWO_PI * static_cast<float>(i) / 8.0f);
            seen = pointInView(camera, c + Ogre::Vector3(Ogre::Math::Cos(a) * r, 0.0f, Ogre::Math::Sin(a) * r), where);
        }
        if (seen) {
            centre = c;
            radius = r;
            return true;
        }
    }
    return false;
}

bool SightPlayer::hasSecondaryRounds(const GroundVehicle& tank) const
{
    const PickUpWeapon* weapon = tank.getPickUpWeapon();
    return weapon && (weapon->getAmmo() > 0 || weapon->getUnlimitedAmmo());
}

// Turn toward the goal, drive on while it is farther than `near` and roughly ahead; a tank that
// stands still for a second under a held forward key backs off turning, then drives straight on
// for a moment to get round what held it, as a player would.
void SightPlayer::steer(const View& view, const Ogre::Vector3& goal, float near, float elapsed)
{
    const Ogre::Vector3 at = view.at;
    Ogre::Vector3 heading = view.heading;
    Ogre::Vector3 toGoal = goal - at;
    heading.y = toGoal.y = 0.0f;
    const float angle = Ogre::Math::ATan2(heading.crossProduct(toGoal).y, heading.dotProduct(toGoal)).valueDegrees();
    if (backing_ > 0.0f) {
        backing_ -= elapsed;
        drive(false, true, true, false);
        if (backing_ <= 0.0f)
            detour_ = 1.0f;
        return;
    }
    if (detour_ > 0.0f) {
        detour_ -= elapsed;
        drive(true, false, false, false);
        return;
    }
    const bool onward = toGoal.length() > near && std::fabs(angle) < 60.0f;
    drive(onward, false, angle > 6.0f, angle < -6.0f);
    // Held against a wall the tank bounces back and forth: it is stuck when a second and a half
    // of driving on took it less than three units.
    if (!onward || stuck_ == 0.0f)
        stuckFrom_ = at;
    stuck_ = onward ? stuck_ + elapsed : 0.0f;
    if (stuck_ > 1.5f) {
        if (at.distance(stuckFrom_) < 3.0f)
            backing_ = 0.8f;
        stuck_ = 0.0f;
    }
}

// Straight away from `from`: back when it lies ahead, on when it lies behind.
void SightPlayer::backAwayFrom(const View& view, const Ogre::Vector3& from)
{
    const bool ahead = view.heading.dotProduct(from - view.at) > 0.0f;
    drive(!ahead, ahead, false, false);
}

void SightPlayer::key(OIS::KeyCode code, bool down)
{
    if (down && !game_.keyboard().isKeyDown(code))
        game_.press(code);
    else if (!down && game_.keyboard().isKeyDown(code))
        game_.release(code);
}

void SightPlayer::drive(bool forward, bool back, bool left, bool right)
{
    key(OIS::KC_W, forward);
    key(OIS::KC_S, back);
    key(OIS::KC_A, left);
    key(OIS::KC_D, right);
}

void SightPlayer::trigger(bool main, bool secondary)
{
    if (main != firing_) {
        if (main)
            game_.mouseDown(OIS::MB_Left);
        else
            game_.mouseUp(OIS::MB_Left);
    }
    if (secondary != firingSecondary_) {
        if (secondary)
            game_.mouseDown(OIS::MB_Right);
        else
            game_.mouseUp(OIS::MB_Right);
    }
    firing_ = main;
    firingSecondary_ = secondary;
}

}  // namespace testsupport
