/*
 * Builds and flies bombs and dispensers. Both constructors funnel into setUp, which creates the
 * node first and then speed, life, spread, aim node, record, sounds and reactor. Each tick
 * flyAndHit checks a first-look hit, refreshes the target point from the tracked slot, steers,
 * moves, then tests the ground and finally the ray. A ground hit starts the warhead's napalm or
 * cluster stage or a plain blast, and any other hit gives a plain blast. In flight, dispensers
 * differ only in keeping the live sound running on a plain ground blast.
 */
#include "world/weapons/BasicBomb.h"

#include "core/Utilities.h"
#include "definitions/WarHeadParams.h"
#include "definitions/projParams.h"
#include "world/collision/TargetRegistry.h"

#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

BasicBomb::BasicBomb(GamePlayData* playData, Ogre::SceneManager* scene, audio::SoundManager* sounds,
                     DamageRegistry* damage, const Ogre::Vector3& position, float addedSpeed,
                     const Ogre::Quaternion& orientation, uint32_t serial, uint8_t tracking, uint32_t targetSlot,
                     float spread, FxPool* fx, uint32_t ownerId, projParams* definition, WarHeadParams* warhead,
                     TargetRegistry* targets, int32_t team, uint32_t damageAmount)
    : Adv_Projectile(playData, scene, sounds, damage, fx, definition, warhead, targets)
{
    // The entity name carries the serial, so each serial gets its own entity; tracking and the
    // target slot go into the record, where flyAndHit reads them each tick.
    setUp("bBoom" + std::to_string(serial), definition->meshName, position, addedSpeed, orientation, serial, tracking,
          targetSlot, spread, ownerId, team, damageAmount);
}

BasicBomb::BasicBomb(DispenserSetUp, GamePlayData* playData, Ogre::SceneManager* scene, audio::SoundManager* sounds,
                     DamageRegistry* damage, const Ogre::Vector3& position, float addedSpeed,
                     const Ogre::Quaternion& orientation, uint32_t serial, uint8_t tracking, uint32_t targetSlot,
                     float spread, FxPool* fx, uint32_t ownerId, projParams* definition, WarHeadParams* warhead,
                     TargetRegistry* targets, int32_t team, uint32_t damageAmount, const Ogre::Vector3& targetPoint)
    : Adv_Projectile(playData, scene, sounds, damage, fx, definition, warhead, targets)
{
    // The dispenser knows its target point from launch, so it steers from the first tick; the
    // empty entity and mesh names leave it without a mesh.
    targetPoint_ = targetPoint;
    hasTargetPoint_ = true;
    setUp("", "", position, addedSpeed, orientation, serial, tracking, targetSlot, spread, ownerId, team,
          damageAmount);
}

void BasicBomb::setUp(const std::string& entityName, const std::string& meshName, const Ogre::Vector3& position,
                      float addedSpeed, const Ogre::Quaternion& orientation, uint32_t serial, uint8_t tracking,
                      uint32_t targetSlot, float spread, uint32_t ownerId, int32_t team, uint32_t damageAmount)
{
    // setUpNode must come first: every later step uses node_, and makeReactor spawns the reactor
    // on it.
    setUpNode(entityName, meshName, position, orientation);
    speed_ = definition_->Speed + addedSpeed;
    life_ = definition_->timeToLive;
    launchFacing_ = orientation.zAxis();
    applySpread(spread);
    // The aim node sits at the bomb's origin; steerTowardTarget points it at the target and reads
    // its axes. The fixed yaw axis keeps its lookAt from rolling.
    aimNode_ = node_->createChildSceneNode(Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    aimNode_->setFixedYawAxis(true, Ogre::Vector3::UNIT_Y);
    makeRecord(serial, ownerId, team, static_cast<int32_t>(targetSlot), damageAmount, tracking);
    makeFlightSounds(serial);
    makeReactor();
    applyMinDistVisible();
}

BasicBomb::~BasicBomb()
{
    // Member destructors run base-last, so the aim node and its children go before Adv_Projectile
    // detaches the reactor.
    if (aimNode_) {
        aimNode_->removeAndDestroyAllChildren();
        scene_->destroySceneNode(aimNode_);
        aimNode_ = nullptr;
    }
}

bool BasicBomb::update(float dt, bool& hitReport, int& projectileType) { return Adv_Projectile::update(dt, hitReport, projectileType); }

bool BasicBomb::updateTrail(const float&) { return false; }

void BasicBomb::steerTowardTarget(float dt)
{
    // Without a target point yet there is nothing to steer at: fly straight.
    if (!hasTargetPoint_)
        return;
    // Because the aim node is a child, its own orientation gives the target direction in the
    // bomb's axes, while its derived orientation gives it in world axes.
    aimNode_->lookAt(targetPoint_, Ogre::Node::TS_WORLD, Ogre::Vector3::NEGATIVE_UNIT_Z);
    const Ogre::Vector3 a = aimNode_->getOrientation().zAxis();
    // In this branch the bomb only pitches, by a rate from a.z times dt, and only while its
    // facing's world y stays below 0.8; the blend below is skipped.
    if (a.z < 0.0f) {
        if (node_->getOrientation().zAxis().y < 0.8f)
            node_->pitch(Ogre::Degree(-remapLinear(0.0f, 1.0f, a.z, 10.0f, 0.01f) * dt));
        return;
    }
    const Ogre::Vector3 f = node_->getOrientation().zAxis();
    const Ogre::Vector3 w = aimNode_->_getDerivedOrientation().zAxis();
    // Otherwise the facing moves a fraction dt of the way toward the aim node's world z axis, e.g.
    // 10 percent at dt 0.1; at dt 0.5 with f and w opposite the sum is zero, and the check below
    // leaves the facing unchanged.
    const Ogre::Vector3 direction = f + (w - f) * dt;
    if (direction.squaredLength() > 0.0f)
        node_->setDirection(direction, Ogre::Node::TS_WORLD, Ogre::Vector3::UNIT_Z);
}

bool BasicBomb::plainBlast()
{
    // Without a damage registry the blast only detonates.
    if (damage_)
        areaDamage(node_->getPosition(), false);
    detonate();
    // With no impact sound the bomb ends at once; with one, the exploded state makes update wait
    // on impactSoundRunning.
    if (impactSound_) {
        // Keep the node until the blast is heard out.
        hideNode();
        record_->state = ProjectileState_Exploded;
        return true;
    }
    return false;
}

bool BasicBomb::flyAndHit(float dt, bool& hitReport, bool stopLiveSoundOnGround)
{
    // This records the position from before this tick's move.
    lastPosition_ = node_->getPosition();
    advanceDistance(dt);
    // The shell moves before it looks: without its own first look, a body within the first tick's
    // travel (a saucer hovering by the gun) is flown through.
    if (firstLook(dt)) {
        // A first-look hit blasts before any steering or move, and never starts a warhead stage.
        hitReport = true;
        return plainBlast();
    }
    // The target point follows the target only while tracking and while the slot is in use; after
    // that the last point stays and steering carries on toward it.
    if (record_->tracking && targetInUse(record_->targetSlot)) {
        targetPoint_ = targets_->getPosition(static_cast<uint32_t>(record_->targetSlot));
        hasTargetPoint_ = true;
    }
    steerTowardTarget(dt);
    moveForward(dt);

    // The ground test runs after the move, so it checks the new position; without a proximity fuse
    // it also snaps the bomb onto the floor.
    if (groundTest(dt, hitDistance_)) {
        // The napalm and cluster stages stop the live sound themselves, so the flag matters only
        // for a plain ground blast.
        if (stopLiveSoundOnGround)
            stopLiveSound();
        hitReport = true;
        switch (warhead_->getWarheadType()) {
        case NapalmWHParams::kTypeCode:
            startNapalmStage();
            return true;
        case SClusterWHParams::kTypeCode:
            startClusterStage();
            return true;
        default:
            return plainBlast();
        }
    }
    // Life and acceleration change only when the ground is missed; the ray test then runs on the
    // moved position.
    life_ -= dt;
    accelerate(dt);
    if (rayHitTest(dt)) {
        hitReport = true;
        return plainBlast();
    }
    // Running out of life ends the bomb with no blast.
    return life_ >= 0.0f;
}

bool BasicBomb::advance(const float& dt, bool& hitReport) { return flyAndHit(dt, hitReport, true); }

Dispenser::Dispenser(GamePlayData* playData, Ogre::SceneManager* scene, audio::SoundManager* sounds,
                     DamageRegistry* damage, const Ogre::Vector3& position, float addedSpeed,
                     const Ogre::Quaternion& orientation, uint32_t serial, uint8_t tracking, uint32_t targetSlot,
                     float spread, FxPool* fx, uint32_t ownerId, projParams* definition, WarHeadParams* warhead,
                     TargetRegistry* targets, int32_t team, uint32_t damageAmount, const Ogre::Vector3* targetPoint)
    : BasicBomb(DispenserSetUp{}, playData, scene, sounds, damage, position, addedSpeed, orientation, serial, tracking,
                targetSlot, spread, fx, ownerId, definition, warhead, targets, team, damageAmount,
                targetPoint ? *targetPoint : Ogre::Vector3::ZERO)
{
}

Dispenser::~Dispenser() = default;

bool Dispenser::advance(const float& dt, bool& hitReport) { return flyAndHit(dt, hitReport, false); }
