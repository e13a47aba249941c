// The ground vehicle's update: timers, death and retreat, the jump-dash start, the drive model,
// forward motion, the probes and their crash response, the weapons, the damage report and the
// upgrades.
#include "world/objects/GroundVehicle.h"

#include "audio/Sound.h"
#include "core/GamePlayData.h"
#include "core/Utilities.h"
#include "definitions/GroundVehiParams.h"
#include "world/collision/CollisionRays.h"
#include "world/collision/DamageRegistry.h"
#include "world/effects/FxPool.h"
#include "world/objects/GameObjectData.h"
#include "world/weapons/PickUpWeapon.h"

#include <OgreAnimationState.h>
#include <OgreMath.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <cmath>

namespace {

float clampTo(float& input, float lo, float hi)
{
    input = std::min(hi, std::max(lo, input));
    return input;
}

constexpr float kCornerClearance = 0.05f;  // how far back of a prop's corner the hull's side goes
// Nearer than this to an actor body at a tick's start, the hull stands in it (or as good as: a
// contact leaves it a margin off a side and a corner's clearance off a corner) and drives out
// freely.
constexpr float kStandingIn = 0.02f;
// A wall touched again within this time is the same contact (a slide brushes it every other tick).
constexpr float kFreshContact = 0.25f;
// Driven at a prop's face closer than this to square on (the cosine), it is a crash, not a slide.
constexpr float kSquare = 0.9f;
constexpr float kDriven = 1.0f;  // slower, it is turning on the spot more than driving

// The crash sound for an impact (speed or dash push) above 6.
void playCrashSound(audio::Sound* sound, float impact)
{
    if (!sound || !(impact > 6.0f))
        return;
    sound->setPitch(remapClamped(6.0f, 40.0f, impact, 0.7f, 1.2f));
    sound->setGain(remapClamped(6.0f, 40.0f, impact, 0.3f, 1.0f));
    sound->play();
}

}  // namespace

bool GroundVehicle::update(float dt)
{
    const GroundVehiParams& def = *vehicleParams_;
    // 1, 2: turbo and no-damage timers.
    if (data_->turbo && playData_ && playData_->turboHeld) {
        dt *= playData_->turboTimeFactor();
        turboTime_ -= dt;
        if (turboTime_ < 0.0f) {
            turboTime_ = 0.0f;
            data_->turbo = false;
            playData_->turboEndRequest = 1;
            playData_->turboHeld = 0;
        }
    }
    if (data_->noDamage) {
        noDamageTime_ -= dt;
        if (noDamageTime_ < 0.0f) {
            noDamageTime_ = 0.0f;
            data_->noDamage = false;
        }
    }
    // 3-5: spawn effect, death (no effect here: the manager books it), retreat.
    playSpawnEffectOnce();
    if (static_cast<float>(hitPoints()) <= damageTaken())
        return false;
    if (updateRetreat(dt))
        return false;

    // 6: dash recharge and start.
    if (dashRecharge_ > 0.0f) {
        dashRecharge_ -= dashMultiplier_ * dt;
        if (dashRecharge_ < 0.0f)
            dashRecharge_ = 0.0f;
    }
    if (dashInput != 0.0f && !dashActive_) {
        dashActive_ = 1;
        // Without a refresh time every dash has full power (the remap would divide by zero).
        const float power = def.JumpDashRefreshTime == 0.0f
                                ? 1.0f
                                : remapLinear(def.JumpDashRefreshTime, 0.0f, dashRecharge_, def.JumpDashOverDPerc, 1.0f);
        dashPhase_ = power * dashInput;
        settleSpeed_ = power * def.JumpDashVerticalJump;
        if (Ogre::Math::Abs(dashPhase_) > def.MinPowerDash) {
            if (dashJumpEffect_ && fx_) {
                const Ogre::Vector3 z = mainNode_->getOrientation().zAxis();
                fx_->spawnEffect(dashJumpEffect_, mainNode_->getPosition(), dashInput > 0.0f ? -z : z);
            }
            if (dashSound_) {
                const float level = (Ogre::Math::Abs(dashPhase_) + 1.0f) * 0.5f;
                dashSound_->setPitch(level);
                dashSound_->setGain(level);
                dashSound_->play();
            }
        }
    }

    if (dashActive_) {
        // 7: the dash moves the vehicle instead of the drive.
        updateDashMotion(dt);
        checkProbeCollisions(dt);
    } else {
        // 8: driving.
        updateTurret(dt);
        if (engineSound)
            updateEngineSound();
        updateWeapons(dt);
        if (speed_ >= def.RevEnableSpeed) {
            accelerate(accelerateInput, dt);
            brake(reverseInput, dt);
        } else {
            reverse(reverseInput, dt);
            if (speed_ >= -def.RevEnableSpeed)
                accelerate(accelerateInput, dt);
            else
                brake(accelerateInput, dt);
        }
        coast(dt);
        turn(steerInput, dt);
        rollCriticalDamage();
        if (speed_ != 0.0f || steerInput != 0.0f)
            grounded_ = 0;
        applySlopeRoll(dt);
        if (baseAccelAnim_)
            baseAccelAnim_->addTime(def.Base_AccAmim_spd * speed_ * dt);
        mainNode_->translate(mainNode_->getLocalAxes(), Ogre::Vector3(0, 0, -(MoveMultiplyer * speed_ * dt)),
                             Ogre::Node::TS_PARENT);
    }

    // 9-12: ground, tilt, caches, the idle routines.
    if (!grounded_) {
        checkProbeCollisions(dt);
        followGround(dt);
    } else {
        stopAllWheelReactors();
    }
    updateMoveTilt(dt);
    updateCachedTransform();
    updateAnimations(dt);
    updateReactors();
    updateTreadScroll(dt);

    // 13: the damage not reported yet.
    const float fresh = takeNewDamage();
    if (fresh > 0.0f) {
        if (playData_) {
            playData_->onPlayerHit();
            playData_->onPlayerDamage(fresh);
        }
        hitMarker_ = GameObjectData::hitPointsFromFloat(damageTaken());
    }
    return true;
}

void GroundVehicle::accelerate(float& input, float dt)
{
    const GroundVehiParams& def = *vehicleParams_;
    clampTo(input, 0.0f, 1.0f);
    const float s = evalCurve3(terrainPitch_, {-90.0f, 3.0f}, {0.0f, 1.0f}, {90.0f, 0.3f});
    input *= s;
    const float top = s * def.MaxVelocity * speedMultiplier_;
    if (speed_ <= top)
        speed_ += def.AccelerationRate * accelerationMultiplier_ * input * dt;
    else
        speed_ -= def.AccelerationRate * input * dt * 0.5f;
}

void GroundVehicle::reverse(float& input, float dt)
{
    const GroundVehiParams& def = *vehicleParams_;
    clampTo(input, 0.0f, 1.0f);
    const float s = evalCurve3(-terrainPitch_, {-90.0f, 3.0f}, {0.0f, 1.0f}, {90.0f, 0.3f});
    input *= s;
    const float top = s * def.MaxVelocity * speedMultiplier_;
    if (speed_ >= -top)
        speed_ -= def.AccelerationRate * accelerationMultiplier_ * input * dt;
    else
        speed_ += def.AccelerationRate * input * dt * 0.5f;
}

void GroundVehicle::brake(float& input, float dt)
{
    clampTo(input, 0.0f, 1.0f);
    const float b = vehicleParams_->BrakeRate * accelerationMultiplier_ * input * dt;
    if (speed_ > 0.0f)
        speed_ = std::max(0.0f, speed_ - b);
    else
        speed_ = std::min(0.0f, speed_ + b);
}

void GroundVehicle::coast(float dt)
{
    if (accelerateInput != 0.0f || reverseInput != 0.0f)
        return;
    const float step = vehicleParams_->DeccelerationRate * dt;
    if (speed_ > 0.0f)
        speed_ = std::max(0.0f, speed_ - step);
    else if (speed_ < 0.0f)
        speed_ = std::min(0.0f, speed_ + step);
}

void GroundVehicle::turn(float& input, float dt)
{
    const GroundVehiParams& def = *vehicleParams_;
    clampTo(input, -1.0f, 1.0f);
    input *= 1.0f - 0.5f * reverseInput;
    input *= remapLinear(0.0f, 90.0f, terrainPitch_, 1.0f, 0.2f);
    if (input > 0.0f)
        input *= remapLinear(0.0f, -90.0f, terrainRoll_, 1.0f, 0.2f);
    else if (input < 0.0f)
        input *= remapLinear(0.0f, 90.0f, terrainRoll_, 1.0f, 0.2f);
    turnStep_ = def.TurnRate * input * dt;
    mainNode_->yaw(Ogre::Degree(turnStep_));
    if (baseTurnAnim_)
        baseTurnAnim_->addTime(def.Base_TurnAmim_spd * input * dt);
}

void GroundVehicle::applySlopeRoll(float dt)
{
    if (accelerateInput != 0.0f || reverseInput != 0.0f)
        return;
    refreshFromMain(treadPitchNode_);
    const float y = treadPitchNode_->_getDerivedOrientation().zAxis().y;
    speed_ += remapLinear(0.0f, 0.2f, y, 0.0f, 9.0f) * dt;
}

void GroundVehicle::checkProbeCollisions(float dt)
{
    if (dashPhase_ == 0.0f && speed_ == 0.0f && turnStep_ == 0.0f)
        return;
    // The way the drive moved the hull this tick and since the last contact, along its heading.
    const float drove = dashActive_ ? 0.0f : MoveMultiplyer * speed_ * dt;
    if (drove * driveSinceContact_ < 0.0f)
        driveSinceContact_ = 0.0f;  // a way the other way starts again
    driveSinceContact_ += drove;
    // At the border and at a prop's upright side the drive's move is kept and shifted back off
    // the face, so a vehicle touching them still turns and drives along them (a crash restores
    // the last place and turn, and where the ring meets a prop that held the vehicle). A dash, a
    // face with no way back (a roof, a probe moving away from it), or a corner where a few
    // shifts find no room, crash.
    float impact = 0.0f, along = 1.0f;
    bool shifted = false, bounce = false;
    wallContactAge_ += dt;
    const float driven = speed_;  // the speed this tick's move was made with
    for (int pass = 0; pass < 4; ++pass) {
        const ProbeHit hit = probeMoves();
        if (hit.kind == ProbeHit::None) {
            if (!shifted)
                return;
            const bool fresh = wallContactAge_ > kFreshContact;
            wallContactAge_ = 0.0f;
            // Only a forward crash sounds: backing into a wall or a prop is silent.
            if (bounce) {
                playCrashSound(crashSound_, speed_);
                speed_ *= -0.125f;
                keepContactPlace();
                return;
            }
            // Driving hard into a wall sounds as a crash does and keeps only the speed along it;
            // once against it, the tracks push no faster than the slide along it they make (cut
            // again on every tick, a slide along a prop with the ring behind could never gain a
            // vehicle length in a second, and the crash sound started again each tick).
            if (impact > 6.0f && fresh) {
                if (speed_ > 0.0f)
                    playCrashSound(crashSound_, impact);
                speed_ *= along;
            }
            const float top = vehicleParams_->MaxVelocity * speedMultiplier_ * along;
            speed_ = std::max(-top, std::min(top, speed_));
            keepTheWayMade(driven, drove, along, fresh);
            return;
        }
        if (dashActive_ || hit.inward == Ogre::Vector3::ZERO)
            break;
        const float into = -mainNode_->getOrientation().zAxis().dotProduct(hit.inward);
        // Driven square at a prop it bounces off, as a crash does: held against a tree trunk or
        // a house with the goal behind it, a driver who steers for the goal would otherwise push
        // there for ever. It keeps the way it made up to the face (a crash's restore took back a
        // whole long frame's way, and its knock-back threw the vehicle back as far again).
        if (hit.kind == ProbeHit::Blocker && std::fabs(speed_) > kDriven &&
            -into * (speed_ > 0.0f ? 1.0f : -1.0f) > kSquare)
            bounce = true;
        if (-speed_ * into > impact) {
            impact = -speed_ * into;
            along = std::sqrt(std::max(0.0f, 1.0f - into * into));
        }
        mainNode_->translate(hit.inward * hit.depth, Ogre::Node::TS_PARENT);
        shifted = true;
    }
    onCrash(dt);
}

void GroundVehicle::keepContactPlace()
{
    lastContact_ = mainNode_->getPosition();
    driveSinceContact_ = 0.0f;
}

void GroundVehicle::keepTheWayMade(float driven, float drove, float along, bool fresh)
{
    // Sliding freely along a face, the hull makes along^2 of the way it drove along its heading
    // (along the face, and that share of it again along the heading). Held where the slide is
    // stopped (a corner, a post's edge, a second face) it makes less or none, and the speed keeps
    // only what drives the way it really made: kept whole, a hull standing still against a face
    // ran on at up to the top speed's share along it, and the other key first had to brake all of
    // that. The way is measured from the contact before: a probe coming in at a slant meets the
    // face a little late and is shifted back by more than its own tick's move, and between two
    // faces of a corner each tick's shift undoes the one before.
    const Ogre::Vector3 from = fresh ? cachedPosition_ : lastContact_;
    const float way = fresh ? drove : driveSinceContact_;
    keepContactPlace();
    const float slide = way * along * along;
    if (!(std::fabs(slide) > 1e-6f) || speed_ * driven <= 0.0f)
        return;  // no slide to measure: square on, or no way driven along the heading
    Ogre::Vector3 made = mainNode_->getPosition() - from;
    made.y = 0.0f;
    const float share =
        std::min(1.0f, std::max(0.0f, -mainNode_->getOrientation().zAxis().dotProduct(made) / slide));
    const float most = share * std::fabs(driven);
    speed_ = std::max(-most, std::min(most, speed_));
}

GroundVehicle::ProbeHit GroundVehicle::probeMoves()
{
    // The deepest hit goes first: along a side that slants into a face, each point stands deeper
    // than the one before it, and shifting back by the first one's depth alone ran out of passes
    // on a long frame's move (a crash then, where the hull could slide).
    outlinePoints(outlineNow_);
    // Every ray below runs between the points' cached and present places, reaching the probe
    // margin beyond: with no blocker or border near that box, none can meet anything.
    if (outline_.empty())
        return {};
    Ogre::Vector3 lo = outlineNow_.front(), hi = lo;
    for (size_t i = 0; i < outline_.size(); ++i) {
        lo.makeFloor(outlineNow_[i]);
        lo.makeFloor(cachedOutline_[i]);
        hi.makeCeil(outlineNow_[i]);
        hi.makeCeil(cachedOutline_[i]);
    }
    const Ogre::Vector3 pad(kActorProbeMargin + 0.01f);
    findActorBodies(lo - pad, hi + pad);
    propsNear_ = moveBlockOrBorderMayTouch(damage_, lo - pad, hi + pad);
    if (!propsNear_ && nearActorBodies_ == 0)
        return {};
    ProbeHit deepest;
    for (size_t i = 0; i < outline_.size(); ++i) {
        Ogre::Vector3 d = outlineNow_[i] - cachedOutline_[i];
        const float length = d.length();
        if (length == 0.0f)
            continue;  // a point that did not move meets nothing new
        d /= length;
        const ProbeHit hit = probeSegment(cachedOutline_[i], d, length);
        if (hit.kind == ProbeHit::None)
            continue;
        if (hit.inward == Ogre::Vector3::ZERO)
            return hit;  // no way back to go by
        if (deepest.kind == ProbeHit::None || hit.depth > deepest.depth)
            deepest = hit;
    }
    return deepest.kind != ProbeHit::None ? deepest : outlineCrossing(outlineNow_);
}

GroundVehicle::ProbeHit GroundVehicle::outlineCrossing(const std::vector<Ogre::Vector3>& outline) const
{
    // The points move along the faces they pass as near as they like, so a prop's corner can come
    // in between two of them: the side of the outline between them then runs through the prop.
    // Its two faces, found from either end of that side, meet at the corner, and the hull goes
    // back from the corner square to that side.
    const size_t n = outline.size();
    const Ogre::Vector3 middle = mainNode_->getPosition();
    for (size_t i = 0; i < n; ++i) {
        const Ogre::Vector3& a = outline[i];
        const Ogre::Vector3& b = outline[(i + 1) % n];
        Ogre::Vector3 along = b - a;
        const float length = along.normalise();
        if (length == 0.0f)
            continue;
        float in = -10.0f, out = -10.0f;
        Ogre::Vector3 atIn, atOut, faceIn, faceOut;
        if (!(blockerRay(a, along, length, in, atIn, faceIn) && in <= length))
            continue;
        ProbeHit hit;
        hit.kind = ProbeHit::Blocker;
        if (!(blockerRay(b, -along, length, out, atOut, faceOut) && out <= length))
            return hit;  // a side that ends inside a prop: no way back to go by, a crash
        // Each face's line across the ground, and where the two meet.
        const Ogre::Vector3 lineIn(-faceIn.z, 0.0f, faceIn.x), lineOut(-faceOut.z, 0.0f, faceOut.x);
        const float across = lineIn.x * lineOut.z - lineIn.z * lineOut.x;
        if (std::fabs(across) < 1e-3f)
            return hit;  // the side crosses the prop whole: a crash
        const Ogre::Vector3 gap = atOut - atIn;
        const Ogre::Vector3 corner = atIn + lineIn * ((gap.x * lineOut.z - gap.z * lineOut.x) / across);
        Ogre::Vector3 outward(along.z, 0.0f, -along.x);
        if (outward.dotProduct(a - middle) < 0.0f)
            outward = -outward;
        const float inside = -outward.dotProduct(corner - a);
        if (!(inside > 0.0f))
            continue;  // the faces meet beyond the side: it touches, no more
        hit.inward = -outward;
        hit.depth = inside + kCornerClearance;
        return hit;
    }
    return {};
}

GroundVehicle::ProbeHit GroundVehicle::probeSegment(const Ogre::Vector3& origin, const Ogre::Vector3& direction,
                                                    float length) const
{
    const float reach = length + kActorProbeMargin;
    float closest = -10.0f;
    Ogre::Vector3 point, normal;
    ProbeHit hit;
    if (blockerRay(origin, direction, reach, closest, point, normal) && closest < reach) {
        hit.kind = ProbeHit::Blocker;
    } else {
        closest = -10.0f;
        if (!(propsNear_ && raycastBorder(damage_, origin, direction, closest, point, reach, normal) &&
              closest < reach))
            return hit;
        hit.kind = ProbeHit::Border;
    }
    // Walls and prop sides stand upright: the face's level normal measures how far back the
    // move's end must come to keep its margin.
    hit.inward = Ogre::Vector3(normal.x, 0.0f, normal.z);
    const float level = hit.inward.normalise();
    const float toward = -direction.dotProduct(hit.inward);
    if (!(level > 0.5f) || !(toward > 0.0f)) {
        hit.inward = Ogre::Vector3::ZERO;  // no way back to go by: a crash
        return hit;
    }
    const float endGap = (closest - length) * toward;
    hit.depth = kActorProbeMargin + 0.01f - endGap;
    return hit;
}

void GroundVehicle::findActorBodies(const Ogre::Vector3& min, const Ogre::Vector3& max)
{
    nearActorBodies_ = 0;
    if (!damage_ || damage_->actorBodies().empty())
        return;
    // The probes stand at the hull's lowest height; the hull rises the corners' span above them.
    const GroundVehiParams& def = *vehicleParams_;
    Ogre::Vector3 top = max;
    top.y += std::fabs(def.CollPointFLeft.y - def.CollPointBRight.y);
    // The hull's rectangle where the tick started, for the bodies it stood in.
    const Ogre::Vector2 corners[] = {{cachedProbes_[FrontLeft].x, cachedProbes_[FrontLeft].z},
                                     {cachedProbes_[FrontRight].x, cachedProbes_[FrontRight].z},
                                     {cachedProbes_[BackRight].x, cachedProbes_[BackRight].z},
                                     {cachedProbes_[BackLeft].x, cachedProbes_[BackLeft].z}};
    outlineThrough(corners, 4, cachedHull_);
    const size_t placed = placeActorBodiesNear(*damage_, min, top, objectId_, actorBodies_);
    for (size_t i = 0; i < placed; ++i) {
        // Rays meet a body's sides only from outside, so one that came down over the hull, or
        // that the hull was set down in (two vehicles set in one place), never holds it: it is
        // not met at all until the hull is clear of it. (Met while the hull stood a little way
        // in, a side of the outline running out of it was a crash on every tick.)
        if (!(outlineGap(cachedHull_, actorBodies_[i]) >= kStandingIn))
            continue;
        if (i != nearActorBodies_)
            std::swap(actorBodies_[nearActorBodies_], actorBodies_[i]);
        ++nearActorBodies_;
    }
}

bool GroundVehicle::blockerRay(const Ogre::Vector3& origin, const Ogre::Vector3& direction, float within,
                               float& closest, Ogre::Vector3& point, Ogre::Vector3& normal) const
{
    closest = -10.0f;
    bool hit = propsNear_ && raycastMoveBlock(damage_, origin, direction, closest, point, within, normal);
    for (size_t i = 0; i < nearActorBodies_; ++i) {
        float t = 0.0f;
        Ogre::Vector3 side;
        if (rayIntoOutline(actorBodies_[i], origin, direction, t, side) && (!hit || t < closest)) {
            closest = t;
            normal = side;
            point = origin + direction * t;
            hit = true;
        }
    }
    return hit;
}

void GroundVehicle::onCrash(float dt)
{
    const GroundVehiParams& def = *vehicleParams_;
    restoreCachedTransform();
    // A dash does not steer: its turn step is left from the driving before it.
    if (!dashActive_)
        mainNode_->yaw(Ogre::Degree(-turnStep_));
    if (dashActive_) {
        playCrashSound(crashSound_, def.JumpDashRange * dashPhase_);
        mainNode_->translate(mainNode_->getLocalAxes(), Ogre::Vector3(0, 0, 2 * def.JumpDashRange * dashPhase_ * dt),
                             Ogre::Node::TS_PARENT);
        dashPhase_ = 0.0f;
        speed_ = 0.0f;
        dashActive_ = 0;
        dashRecharge_ = def.JumpDashRefreshTime;
    } else {
        playCrashSound(crashSound_, speed_);
        mainNode_->translate(mainNode_->getLocalAxes(), Ogre::Vector3(0, 0, 2 * speed_ * dt), Ogre::Node::TS_PARENT);
        speed_ *= -0.125f;
        dashActive_ = 0;
    }
    // The restored place passed the probes; the turn back and the knock-back stay only when
    // they pass too (pushed blind, a long frame's knock-back carried a vehicle through the ring).
    if (probeMoves().kind != ProbeHit::None)
        restoreCachedTransform();
    keepContactPlace();
}

void GroundVehicle::updateWeapons(float dt)
{
    const bool moving = speed_ > 0.3f || speed_ < -0.3f;
    if ((MoveFireDisable && moving) || (StopFireDisable && !moving)) {
        trigger_ = 0;
        secondaryFire = 0;
    }
    if (mainWeapon_) {
        if (turretFireAnim_ && trigger_ && mainWeapon_->getCoolDown() == 0.0f) {
            if (playData_)
                playData_->onPlayerShot();
            turretFireAnim_->setTimePosition(0.0f);
        }
        mainWeapon_->tick(dt, 0.0f, trigger_ != 0, false, 0);
    }
    if (pickUpWeapon_) {
        if (pickUpWeapon_->getAmmo() > 0 && pickUpWeapon_->getCoolDown() == 0.0f && secondaryFire && playData_) {
            playData_->onPlayerShot();
            playData_->secondaryShot = 1;
        }
        if (playData_) {
            // A weapon without a fire interval is always loaded (the quotient would divide by zero).
            const float interval = pickUpWeapon_->getFireInterval();
            playData_->rechargeFraction =
                interval == 0.0f ? 1.0f : (interval - pickUpWeapon_->getCoolDown()) / interval;
        }
        pickUpWeapon_->tick(dt, 0.0f, secondaryFire != 0, false, 0);
        if (pickUpWeapon_->getAmmo() == 0 && pickUpWeapon_->getTimeSlowTimer() == 0.0f)
            pickUpWeapon_.reset();
    }
}

void GroundVehicle::setUpgradeMultipliers(float speed, float acceleration, float hp, float dash, float weaponA,
                                          float weaponB)
{
    const auto orOne = [](float v) { return v == 0.0f ? 1.0f : v; };
    speedMultiplier_ = orOne(speed);
    accelerationMultiplier_ = orOne(acceleration);
    hpMultiplier_ = orOne(hp);
    dashMultiplier_ = orOne(dash);
    data_->setHitPoints(static_cast<float>(data_->hitPoints) * hpMultiplier_);
    // A vehicle without a main weapon has nowhere to keep the weapon values.
    if (mainWeapon_)
        mainWeapon_->setMultipliers(orOne(weaponA), orOne(weaponB));
}

void GroundVehicle::setHP(float value, uint32_t)
{
    data_->setHitPoints(value * hpMultiplier_);
}
