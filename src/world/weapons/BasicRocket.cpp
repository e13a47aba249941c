/*
 * Drives rockets and their tracking form, missiles. Both fly through advance and, on a hit or when
 * life runs out, hide only their mesh and enter a trail state. In that state update keeps them
 * alive while the trail time runs and the impact sound plays. update calls floatOverFloor on every
 * tick before it dispatches on the record's state. Missiles add a seeker child node that turns the
 * nose at a fixed rate toward the target, drops tracking when the target leaves the seeker's cone
 * or goes out of use, flags a missile warning on the target, and can fire a surround fuse that
 * damages the target's body directly.
 */
#include "world/weapons/BasicRocket.h"

#include "core/Utilities.h"
#include "definitions/goParams.h"
#include "definitions/projParams.h"
#include "world/collision/DamageRegistry.h"
#include "world/collision/TargetRegistry.h"

#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

BasicRocket::BasicRocket(GamePlayData* playData, Ogre::SceneManager* scene, audio::SoundManager* sounds,
                         DamageRegistry* damage, const Ogre::Vector3& position, float addedSpeed,
                         const Ogre::Quaternion& orientation, uint32_t serial, float spread, uint32_t ownerId,
                         projParams* definition, WarHeadParams* warhead, FxPool* fx, TargetRegistry* targets,
                         int32_t team, uint32_t damageAmount)
    : Adv_Projectile(playData, scene, sounds, damage, fx, definition, warhead, targets)
{
    // Rockets never track: the record gets target slot 0 and tracking 0.
    setUpNode("BasicR" + std::to_string(serial), definition->meshName, position, orientation);
    speed_ = definition->Speed + addedSpeed;
    life_ = definition->timeToLive;
    applySpread(spread);
    makeRecord(serial, ownerId, team, 0, damageAmount, 0);
    makeFlightSounds(serial);
    makeReactor();
    applyMinDistVisible();
}

// This constructor serves BasicMissile: it uses the fixed missile mesh name instead of the
// definition's, and puts the tracking flag and target slot into the record.
BasicRocket::BasicRocket(MissileSetUp, GamePlayData* playData, Ogre::SceneManager* scene,
                         audio::SoundManager* sounds, DamageRegistry* damage, const Ogre::Vector3& position,
                         float addedSpeed, const Ogre::Quaternion& orientation, uint32_t serial, uint8_t tracking,
                         uint32_t targetSlot, float spread, uint32_t ownerId, projParams* definition,
                         WarHeadParams* warhead, FxPool* fx, TargetRegistry* targets, int32_t team,
                         uint32_t damageAmount)
    : Adv_Projectile(playData, scene, sounds, damage, fx, definition, warhead, targets)
{
    setUpNode("BasicM" + std::to_string(serial), BasicMissile::kMeshName, position, orientation);
    speed_ = definition->Speed + addedSpeed;
    life_ = definition->timeToLive;
    applySpread(spread);
    makeRecord(serial, ownerId, team, static_cast<int32_t>(targetSlot), damageAmount, tracking);
    makeFlightSounds(serial);
    makeReactor();
    applyMinDistVisible();
}

BasicRocket::~BasicRocket() = default;

bool BasicRocket::update(float dt, bool& hitReport, int& projectileType)
{
    hitReport = false;
    projectileType = static_cast<int>(definition_->ProjectileType);
    // floatOverFloor runs in every state, including trail and stage ticks, before the dispatch.
    floatOverFloor(dt);
    switch (record_->state) {
    case ProjectileState_Stage:
        return runStage(dt);
    // The trail state is entered by endInHit, or by life running out in fly.
    case ProjectileState_Trail:
        return updateTrail(dt);
    case ProjectileState_Exploded:
        return impactSoundRunning(dt);
    default:
        return advance(dt, hitReport);
    }
}

bool BasicRocket::updateTrail(const float& dt)
{
    // The blast is heard while the trail burns out.
    const bool heard = impactSoundRunning(dt);
    // impactSoundRunning runs first, so the sound advances on every tick. The rocket lives while
    // trail time remains, then only as long as the sound plays; e.g. trailTime_ 0.25 with dt 0.1
    // gives three ticks of true before the sound alone decides.
    if (trailTime_ > 0.0f) {
        trailTime_ -= dt;
        return true;
    }
    return heard;
}

void BasicRocket::endInHit(bool& hitReport)
{
    hitReport = true;
    // Only the mesh hides: the node stays shown so the reactor keeps burning.
    hideMesh();
    // The trail state routes later ticks to updateTrail, and advance still returns true, so the
    // rocket stays until the trail and the sound end.
    record_->state = ProjectileState_Trail;
    stopLiveSound();
    detonate();
}

void BasicRocket::fly(float dt)
{
    moveForward(dt);
    life_ -= dt;
    accelerate(dt);
    // Running out of life also enters the trail state, but with no detonation and without stopping
    // the live sound.
    if (life_ < 0.0f) {
        hideMesh();
        record_->state = ProjectileState_Trail;
    }
}

bool BasicRocket::advance(const float& dt, bool& hitReport)
{
    advanceDistance(dt);
    // advance returns true on every path; a rocket ends only through updateTrail, runStage or
    // impactSoundRunning.
    if (firstLook(dt) || rayHitTest(dt)) {
        endInHit(hitReport);
        return true;
    }
    fly(dt);
    return true;
}

BasicMissile::BasicMissile(GamePlayData* playData, Ogre::SceneManager* scene, audio::SoundManager* sounds,
                           DamageRegistry* damage, const Ogre::Vector3& position, float addedSpeed,
                           const Ogre::Quaternion& orientation, uint32_t serial, uint8_t tracking,
                           uint32_t targetSlot, float spread, uint32_t ownerId, MissParams* definition,
                           WarHeadParams* warhead, FxPool* fx, TargetRegistry* targets, int32_t team,
                           uint32_t damageAmount)
    : BasicRocket(MissileSetUp{}, playData, scene, sounds, damage, position, addedSpeed, orientation, serial, tracking,
                  targetSlot, spread, ownerId, definition, warhead, fx, targets, team, damageAmount),
      missile_(definition)
{
    // The seeker sits at the missile's origin, so after its lookAt its own orientation gives the
    // target's direction in the missile's axes; the fixed yaw axis keeps it from rolling.
    seeker_ = node_->createChildSceneNode(Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    seeker_->setFixedYawAxis(true, Ogre::Vector3::UNIT_Y);
}

BasicMissile::~BasicMissile()
{
    if (seeker_) {
        seeker_->removeAndDestroyAllChildren();
        scene_->destroySceneNode(seeker_);
        seeker_ = nullptr;
    }
}

bool BasicMissile::update(float dt, bool& hitReport, int& projectileType)
{
    return BasicRocket::update(dt, hitReport, projectileType);
}

bool BasicMissile::targetAlive() const { return targetInUse(record_->targetSlot); }

bool BasicMissile::advance(const float& dt, bool& hitReport)
{
    advanceDistance(dt);
    // Short-circuiting means the surround fuse is checked only when the first two tests miss;
    // tracking is cleared before endInHit, whichever test hit.
    if (firstLook(dt) || rayHitTest(dt) || checkSurroundFuse()) {
        record_->tracking = 0;
        endInHit(hitReport);
        return true;
    }
    // While tracking, the target is flagged with a missile warning on every tick; once the target
    // is out of use, tracking ends and advance never sets it again.
    if (record_->tracking) {
        if (targetAlive()) {
            targets_->entries()[static_cast<uint32_t>(record_->targetSlot)].missileWarning = 1;
            acquireTarget(dt);
        } else {
            record_->tracking = 0;
        }
    }
    fly(dt);
    return true;
}

void BasicMissile::acquireTarget(const float& dt)
{
    if (!targetAlive()) {
        record_->tracking = 0;
        return;
    }
    seeker_->lookAt(targets_->getPosition(static_cast<uint32_t>(record_->targetSlot)), Ogre::Node::TS_WORLD,
                    Ogre::Vector3::NEGATIVE_UNIT_Z);
    // lookAt aims the seeker's -z at the target, so a.x squared plus a.y squared is the squared
    // sine of the target's angle off the nose line: 0 straight ahead or behind, 1 at right angles.
    const Ogre::Vector3 a = seeker_->getOrientation().zAxis();
    const float offAxis = a.x * a.x + a.y * a.y;
    // Tracking drops once that value reaches maxFOV times tracking quality; e.g. maxFOV 0.25 with
    // quality 0.8 loses a target at 0.2, about 26.6 degrees off.
    if (getTrackingQuality() * missile_->maxFOV <= offAxis) {
        record_->tracking = 0;
        return;
    }
    // Because the off-axis value ignores z, it cannot tell the two sides apart; without trackaPass
    // a negative a.z also ends tracking.
    if (!missile_->trackaPass && a.z < 0.0f) {
        record_->tracking = 0;
        return;
    }
    // The nose turns a fixed trackSkill degrees per second on each axis toward the sign of the
    // offset, not in proportion to it; e.g. trackSkill 30 at dt 0.05 turns 1.5 degrees on each off
    // axis.
    const float turn = missile_->trackSkill * dt;
    if (a.y > 0.0f)
        node_->pitch(Ogre::Degree(-turn));
    else if (a.y < 0.0f)
        node_->pitch(Ogre::Degree(turn));
    if (a.x > 0.0f)
        node_->yaw(Ogre::Degree(turn));
    else if (a.x < 0.0f)
        node_->yaw(Ogre::Degree(-turn));
}

float BasicMissile::getTrackingQuality() const
{
    // Without a registry, or without params for the slot, stealth counts as 0.
    const goParams* target = targets_ ? targets_->getParams(static_cast<uint32_t>(record_->targetSlot)) : nullptr;
    float stealth = 0.0f;
    // Track type 1 uses radar stealth and type 2 thermal; any other type returns full quality 1
    // and ignores stealth.
    switch (definition_->TrackType) {
    case 1:
        stealth = target ? target->RadarStealth : 0.0f;
        break;
    case 2:
        stealth = target ? target->TermoStealth : 0.0f;
        break;
    default:
        return 1.0f;
    }
    // TgtStealthRes over 0..100 picks the quality at full stealth, fed to remapLinear with 0.6 and
    // 0.95; the target's stealth over 0..100 then goes from 1 to that value through remapClamped.
    const float base = remapLinear(0.0f, 100.0f, definition_->TgtStealthRes, 0.6f, 0.95f);
    return remapClamped(0.0f, 100.0f, stealth, 1.0f, base);
}

bool BasicMissile::checkSurroundFuse()
{
    // The fuse works only while tracking a target that is in use.
    if (!definition_->UseSurroundFuse || !record_->tracking || !targetAlive())
        return false;
    const uint32_t slot = static_cast<uint32_t>(record_->targetSlot);
    const Ogre::Vector3 d = targets_->getPosition(slot) - node_->_getDerivedPosition();
    const float reach = definition_->SroundFuse_TGTDist;
    // The distance is compared squared to skip a square root; the negated form also rejects a NaN
    // distance.
    if (!(d.squaredLength() < reach * reach))
        return false;
    // The target entry names its body by owner record and part; no such body: no damage.
    const TargetEntry& target = targets_->entries()[slot];
    if (damage_) {
        const std::vector<DamageEntry>& bodies = damage_->entries();
        // Damage goes to the first body that is not free, is active, and matches the target
        // entry's owner and part; at most one body is hit.
        for (size_t i = 0; i < bodies.size(); ++i) {
            const DamageEntry& body = bodies[i];
            if (!body.free && body.active && body.ownerData == target.ownerData &&
                body.subObjectFlag == target.subObjectFlag && body.subObjectNumber == target.subObjectNumber) {
                damage_->addDamage(static_cast<uint32_t>(i), static_cast<float>(record_->damage),
                                   definition_->ProjectileType, static_cast<int32_t>(record_->ownerId));
                break;
            }
        }
    }
    // The fuse counts as a hit even when no body matched, so advance ends the missile in endInHit
    // either way.
    record_->hit = 1;
    record_->countedHit = 1;
    return true;
}
