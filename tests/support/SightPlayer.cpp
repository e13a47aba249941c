#include "support/SightPlayer.h"

#include "core/GameSettings.h"
#include "play/GS_PlayOnly.h"
#include "support/GameHarness.h"
#include "support/PlayTestSupport.h"
#include "world/objects/GameObjectManager.h"
#include "world/objects/GroundVehicle.h"
#include "world/objects/Ovni.h"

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

void SightPlayer::decide()
{
    GroundVehicle* tank = play_->playerVehicle();
    if (!tank || !(tank->getHP() > 0.0f)) {
        letGo();
        return;
    }
    const Ogre::Vector3 at = tank->getMainNode()->_getDerivedPosition();
    Ogre::Vector2 pointer;
    if (const Ovni* target = nearestInView(at, pointer)) {
        game_.moveMouseTo(static_cast<int>(pointer.x), static_cast<int>(pointer.y));
        trigger(true);
        steer(*tank, target->getMainNode()->_getDerivedPosition(), targetNear_);
    } else {
        trigger(false);
        steer(*tank, Ogre::Vector3::ZERO, homeNear_);
    }
}

void SightPlayer::letGo()
{
    drive(false, false, false, false);
    trigger(false);
}

bool SightPlayer::pointInView(Ogre::Camera* camera, const Ogre::Vector3& point, Ogre::Vector2& where) const
{
    const int w = static_cast<int>(game_.window()->getWidth()), h = static_cast<int>(game_.window()->getHeight());
    where = toScreen(camera, point, w, h);
    return camera->isVisible(point) && where.x >= 0 && where.y >= 0 && where.x < w && where.y < h;
}

const Ovni* SightPlayer::nearestInView(const Ogre::Vector3& at, Ogre::Vector2& pointer) const
{
    Ogre::Camera* camera = game_.window()->getViewport(0)->getCamera();
    const Ovni* best = nullptr;
    float bestDistance = 1e9f;
    for (const GameObjectManager::Slot& slot : play_->objects->slots())
        if (const auto* o = slot.free ? nullptr : dynamic_cast<const Ovni*>(slot.object)) {
            Ogre::Vector2 where;
            const Ogre::Vector3 body = o->getCollisionEntity()->getWorldBoundingBox(true).getCenter();
            if (!(o->getHP() > 0.0f) || !pointInView(camera, body, where))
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
void SightPlayer::steer(const GroundVehicle& tank, const Ogre::Vector3& goal, float near)
{
    const Ogre::Vector3 at = tank.getMainNode()->_getDerivedPosition();
    Ogre::Vector3 heading = tank.getMainNode()->_getDerivedOrientation() * Ogre::Vector3::NEGATIVE_UNIT_Z;
    Ogre::Vector3 toGoal = goal - at;
    heading.y = toGoal.y = 0.0f;
    const float angle = Ogre::Math::ATan2(heading.crossProduct(toGoal).y, heading.dotProduct(toGoal)).valueDegrees();
    if (backing_ > 0.0f) {
        backing_ -= dt_;
        drive(false, true, true, false);
        return;
    }
    const bool onward = toGoal.length() > near && std::fabs(angle) < 60.0f;
    drive(onward, false, angle > 6.0f, angle < -6.0f);
    stuck_ = onward && std::fabs(tank.getSpeed()) < 1.0f ? stuck_ + dt_ : 0.0f;
    if (stuck_ > 1.0f) {
        backing_ = 0.8f;
        stuck_ = 0.0f;
    }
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

void SightPlayer::trigger(bool down)
{
    if (down && !firing_)
        game_.mouseDown();
    else if (!down && firing_)
        game_.mouseUp();
    firing_ = down;
}

}  // namespace testsupport
