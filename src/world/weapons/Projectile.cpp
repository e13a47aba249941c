/*
 * Provides the shared body of a fired round and the plain bullet built on it. A subclass
 * constructor takes a pooled node, sets speed and life, turns by the spread, builds the
 * ProjectileRecord from those values and starts the flight sounds, so makeRecord must come after
 * the earlier steps. Each frame, update lifts the round over the floor and then either advances it
 * or, once exploded, keeps it alive only while the impact sound plays. rayHitTest checks static
 * blockers, then the border, then bodies, and a body in front of a blocker takes the round. The
 * destructor gives the node, entity and sounds back.
 */
#include "world/weapons/Projectile.h"

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "core/GamePlayData.h"
#include "core/RandomGenerator.h"
#include "definitions/WarHeadParams.h"
#include "definitions/projParams.h"
#include "world/collision/CollisionRays.h"
#include "world/collision/DamageRegistry.h"
#include "world/collision/TargetRegistry.h"
#include "world/effects/FxPool.h"
#include "world/effects/ParticleStock.h"
#include "world/objects/GameObjectData.h"

#include <OgreEntity.h>
#include <OgreLogManager.h>
#include <OgreMath.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <cmath>
#include <limits>

// The node is the projectile's own; destroyAttachments clears it when the node goes back to the
// pool.
ProjectileRecord::ProjectileRecord(projParams* definition_, WarHeadParams* warhead_, uint32_t serial_,
                                   uint32_t ownerId_, int32_t team_, int32_t targetSlot_, uint32_t damage_,
                                   float speed_, float life_, Ogre::SceneNode* node_, uint8_t tracking_)
    : definition(definition_), warhead(warhead_), node(node_), serial(serial_), life(life_), speed(speed_),
      ownerId(ownerId_), team(team_), targetSlot(targetSlot_), tracking(tracking_), damage(damage_)
{
}

Projectile::Projectile(GamePlayData* playData, Ogre::SceneManager* scene, audio::SoundManager* sounds,
                       DamageRegistry* damage, FxPool* fx, projParams* definition, WarHeadParams* warhead,
                       TargetRegistry* targets)
    : playData_(playData), scene_(scene), sounds_(sounds), damage_(damage), fx_(fx), definition_(definition),
      warhead_(warhead), targets_(targets)
{
}

Projectile::~Projectile()
{
    // Each sound is detached from the node before the manager destroys it, so the node returned
    // below carries no destroyed object.
    for (audio::Sound** sound : {&impactSound_, &liveSound_, &spawnSound_}) {
        if (!*sound)
            continue;
        if ((*sound)->isAttached())
            (*sound)->detachFromParent();
        if (sounds_)
            sounds_->destroySound(*sound);
        *sound = nullptr;
    }
    // The node is emptied and the entity destroyed before the node returns to the pool for reuse
    // by another round.
    if (node_) {
        node_->detachAllObjects();
        if (entity_)
            scene_->destroyEntity(entity_);
        entity_ = nullptr;
        fx::returnMoverNode(nodeStock(), scene_, node_);
        node_ = nullptr;
    }
    record_.reset();
}

fx::ParticleStock* Projectile::nodeStock() const { return fx_ ? &fx_->particleStock() : nullptr; }

void Projectile::setUpNode(const std::string& entityName, const std::string& meshName,
                           const Ogre::Vector3& position, const Ogre::Quaternion& orientation)
{
    // The node comes from the particle stock's pool and is placed even when the mesh fails, so the
    // round still moves and tests for hits.
    node_ = fx::takeMoverNode(nodeStock(), scene_);
    if (!meshName.empty()) {
        try {
            entity_ = scene_->createEntity(entityName, meshName);
        } catch (const Ogre::Exception& e) {
            // A shot without its mesh still flies and hits.
            Ogre::LogManager::getSingleton().logMessage("projectile: cannot create '" + entityName + "' from '" +
                                                        meshName + "': " + e.getDescription());
            entity_ = nullptr;
        }
    }
    node_->setPosition(position);
    node_->setOrientation(orientation);
    if (entity_)
        node_->attachObject(entity_);
}

void Projectile::applySpread(float spread)
{
    // Yaw and pitch are drawn independently, in degrees. For example, spread 2 with a draw of 0.75
    // gives -2 + 4 × 0.75 = 1 degree.
    const float yaw = drawBetween(-spread, spread);
    const float pitch = drawBetween(-spread, spread);
    node_->yaw(Ogre::Degree(yaw));
    node_->pitch(Ogre::Degree(pitch));
}

float Projectile::drawBetween(float low, float high) const
{
    RandomGenerator* random = damage_ ? damage_->random() : nullptr;
    // Without a registry or random generator the draw is 0.5, the middle of the range, so the
    // spread adds no deflection.
    const float unit = random ? static_cast<float>(random->nextUnit()) : 0.5f;
    return low + (high - low) * unit;
}

void Projectile::makeRecord(uint32_t serial, uint32_t ownerId, int32_t team, int32_t targetSlot, uint32_t damage,
                            uint8_t tracking)
{
    // The record copies speed_, life_ and node_, so the constructor must set them first.
    record_ = std::make_unique<ProjectileRecord>(definition_, warhead_, serial, ownerId, team, targetSlot, damage,
                                                 speed_, life_, node_, tracking);
    // MaxSpeed is added on top of the base speed. For example, Speed 10 and MaxSpeed 5 cap
    // acceleration at 15; an added launcher speed of 8 starts the round at 18, which accelerate
    // then leaves as it is.
    record_->maxSpeed = definition_->Speed + definition_->MaxSpeed;
}

void Projectile::makeFlightSounds(uint32_t serial)
{
    if (!sounds_)
        return;
    // Sound names carry the serial, so rounds in flight do not share names.
    const std::string n = std::to_string(serial);
    if (definition_->hasLiveSound) {
        liveSound_ = sounds_->createSound("pLiveS" + n, definition_->LiveSound, true);
        node_->attachObject(liveSound_);
        liveSound_->play();
    }
    if (definition_->hasSpawnSound) {
        spawnSound_ = sounds_->createSound("pSpawnS" + n, definition_->SpawnSound, false);
        node_->attachObject(spawnSound_);
        spawnSound_->play();
    }
}

void Projectile::applyMinDistVisible()
{
    // A round with a positive MinDistVisible starts hidden along with its attachments, and
    // advanceDistance shows it once it has travelled that far.
    if (definition_->MinDistVisible <= 0.0f) {
        visible_ = 1;
    } else {
        node_->setVisible(false, true);
        visible_ = 0;
    }
}

// Ogre nodes look down their negative Z axis, so this is the direction of flight.
Ogre::Vector3 Projectile::facing() const { return -node_->getOrientation().zAxis(); }

bool Projectile::floorRay(const Ogre::Vector3& origin, const Ogre::Vector3& direction, Ogre::Vector3& point,
                          float& distance)
{
    // The cached floor number and corner values are passed along with the ray.
    return raycastFromTo(damage_, origin, direction, point, distance, floorNumber_, floorCorner_[0], floorCorner_[1],
                         floorCorner_[2]);
}

void Projectile::floatOverFloor(float dt)
{
    if (!playData_)
        return;
    const float pitchRate = playData_->projFloatPitchRate();
    const float climbRate = playData_->projFloatClimbRate();
    const float height = playData_->projFloatHeight();

    // The nose turns toward level, never past it: at low frame rates a full step would tip a
    // nearly level round well up or down, and every tick would tip it back the other way.
    const float noseY = node_->getOrientation().zAxis().y;
    // The angle of the nose from level, in degrees. For example, noseY 0.5 gives 30; with
    // pitchRate 90 and dt 0.5 the full step would be 45, so it is cut to 30 and the round ends
    // level.
    const float toLevel = std::fabs(Ogre::Math::ASin(std::clamp(noseY, -1.0f, 1.0f)).valueDegrees());
    const float step = std::min(pitchRate * dt, toLevel);
    if (noseY > 0.0f)
        node_->pitch(Ogre::Degree(step));
    else if (noseY < 0.0f)
        node_->pitch(Ogre::Degree(-step));

    float closest = -1.0f;
    // The floor ray starts 20 units above the round, so closest minus 20 is the round's height
    // over the floor. With no floor under it, the height is left alone.
    if (!raycastProjFloor(damage_, node_->getPosition() + Ogre::Vector3(0, 20, 0), Ogre::Vector3::NEGATIVE_UNIT_Y,
                          closest, floatPoint_))
        return;
    // Above the configured height the round sinks at half the climb rate; otherwise it climbs at
    // the full rate. For example, with height 5 and closest 30 the round is 10 over the floor and
    // sinks.
    float v = climbRate * dt;
    if (height <= closest - 20.0f)
        v *= -0.5f;
    node_->translate(Ogre::Vector3(0, v, 0), Ogre::Node::TS_PARENT);
}

void Projectile::advanceDistance(float dt)
{
    // distance_ grows by speed_ × dt and only decides when MinDistVisible reveals the round.
    distance_ += speed_ * dt;
    if (!visible_ && distance_ >= definition_->MinDistVisible) {
        node_->setVisible(true, true);
        visible_ = 1;
    }
}

void Projectile::moveForward(float dt)
{
    // speed_ is in units per sixtieth of a second: speed 2 with dt 1/60 moves the round 2 units
    // along its local negative Z.
    node_->translate(Ogre::Vector3(0, 0, -speed_ * dt * 60.0f), Ogre::Node::TS_LOCAL);
}

void Projectile::accelerate(float dt)
{
    // Each tick multiplies the speed by 1 + dt, up to the cap. For example, 10 at dt 0.1 becomes
    // 11.
    if (speed_ < record_->maxSpeed)
        speed_ = std::min((dt + 1.0f) * speed_, record_->maxSpeed);
}

void Projectile::hideNode() { node_->setVisible(false, true); }

// A round that strikes bursts where it struck, not up to a tick's flight short of it: at a low frame
// rate that stretch is tens of units, and the blast showed beside the gun that fired it.
void Projectile::burstAt(const Ogre::Vector3& point) { node_->setPosition(point); }

void Projectile::hideMesh()
{
    if (entity_)
        entity_->setVisible(false);
}

void Projectile::stopLiveSound()
{
    if (liveSound_)
        liveSound_->stop();
}

bool Projectile::targetInUse(int32_t slot) const
{
    // A missing registry or a negative slot counts as not in use.
    return targets_ && slot >= 0 && targets_->inUse(static_cast<uint32_t>(slot));
}

bool Projectile::impactSoundRunning(float dt)
{
    // detonate sets impactLeft_ to the clip length. The round stays alive while time is left, and
    // ends at once when it has no impact sound.
    impactLeft_ -= dt;
    return impactSound_ && impactLeft_ > 0.0f;
}

void Projectile::areaDamage(const Ogre::Vector3& centre, bool friendlyFire)
{
    if (!damage_)
        return;
    // Damage spreads from centre over the warhead's DamageRange, using the record's damage, team
    // and owner id.
    damage_->applyAreaDamage(centre, warhead_->DamageRange, static_cast<float>(record_->damage),
                             definition_->ProjectileType, &record_->team, warhead_->SplashFadeDamage, friendlyFire,
                             static_cast<int32_t>(record_->ownerId));
}

void Projectile::directDamage(uint32_t slot, float amount)
{
    if (!damage_)
        return;
    const GameObjectData* owner = damage_->getOwnerData(slot);
    // With friendly fire off, a body whose owner data shows the shooter's team takes nothing. A
    // body without owner data is damaged.
    if (!warhead_->FriendlyFire && owner && static_cast<int32_t>(owner->team) == record_->team)
        return;
    damage_->addDamage(slot, amount, definition_->ProjectileType, static_cast<int32_t>(record_->ownerId));
}

bool Projectile::update(float dt, bool& hitReport, int& projectileType)
{
    // hitReport is cleared on each call, so it reports only a hit made in this tick.
    hitReport = false;
    projectileType = static_cast<int>(definition_->ProjectileType);
    // The floor float runs before the state check, so it also moves an exploded round while its
    // impact sound plays.
    floatOverFloor(dt);
    if (record_->state == ProjectileState_Exploded)
        return impactSoundRunning(dt);
    return advance(dt, hitReport);
}

void Projectile::destroyAttachments()
{
    if (!node_)
        return;
    // Objects are taken off index 0 until none are left. Sounds go back to the sound manager and
    // their pointers are cleared; every other object, the entity included, is destroyed by the
    // scene manager.
    while (node_->numAttachedObjects() > 0) {
        Ogre::MovableObject* object = node_->detachObject(static_cast<unsigned short>(0));
        if (object == entity_)
            entity_ = nullptr;
        if (object == impactSound_ || object == liveSound_ || object == spawnSound_) {
            // Sounds belong to the sound manager.
            if (object == impactSound_)
                impactSound_ = nullptr;
            if (object == liveSound_)
                liveSound_ = nullptr;
            if (object == spawnSound_)
                spawnSound_ = nullptr;
            if (sounds_)
                sounds_->destroySound(static_cast<audio::Sound*>(object));
            continue;
        }
        scene_->destroyMovableObject(object);
    }
    // The node goes back to the pool and the record drops it too, so nothing reads a node that
    // another round may now use.
    fx::returnMoverNode(nodeStock(), scene_, node_);
    node_ = nullptr;
    record_->node = nullptr;
}

void Projectile::detonate()
{
    stopLiveSound();
    hideMesh();
    if (warhead_->hasImpactSound && sounds_) {
        // The impact sound is made once per round, named by serial, and reused for each later
        // blast.
        if (!impactSound_) {
            impactSound_ = sounds_->createSound("pWHiS" + std::to_string(record_->serial), warhead_->ImpactSound,
                                                false);
            node_->attachObject(impactSound_);
        } else {
            // Each stage blast restarts the one impact sound.
            impactSound_->stop();
        }
        impactSound_->play();
        // impactSoundRunning counts this length down to decide how long the exploded round lives.
        impactLeft_ = static_cast<float>(impactSound_->lengthSeconds());
    }
    // The first warhead effect is spawned at the round along the node's positive Z, the reverse of
    // facing().
    if (fx_ && !warhead_->effects.empty() && warhead_->effects[0])
        fx_->spawnEffect(warhead_->effects[0], node_->getPosition(), node_->getOrientation().zAxis());
}

bool Projectile::rayHitTest(float dt)
{
    const Ogre::Vector3 origin = node_->getPosition();
    const Ogre::Vector3 direction = facing();
    Ogre::Vector3 point;
    float closest = -1.0f;
    // The reach is one tick's travel plus one more speed step, plus any barrel length set by
    // firstLook. For example, speed 2 at dt 1/60 reaches (1 + 1) × 2 = 4 units.
    const float blockReach = (dt * 60.0f + 1.0f) * speed_ + extraReach_;
    // The blockers are looked for farther ahead than the bodies: a saucer in front of a wall (or
    // of the border) must take the round, not what stands behind it.
    const auto bodyBefore = [&](float distance) {
        uint32_t slot = 0;
        float body = -1.0f;
        return damage_ && nearestForeignBody(slot, body, std::min(distance, window(dt))) && body > 0.0f &&
               body < distance;
    };
    // A blocker stops the round only if no foreign body is nearer. The round bursts at the strike
    // point, and the area damage is centred there.
    if (raycastProjBlock(damage_, origin, direction, closest, point, blockReach) && closest <= blockReach &&
        !bodyBefore(closest)) {
        burstAt(origin + direction * closest);
        areaDamage(node_->getPosition(), warhead_->FriendlyFire);
        return true;
    }
    closest = -1.0f;
    // The border is searched only within window(dt).
    if (raycastBorder(damage_, origin, direction, closest, point, window(dt)) && closest <= window(dt) &&
        !bodyBefore(closest)) {
        burstAt(origin + direction * closest);
        areaDamage(node_->getPosition(), warhead_->FriendlyFire);
        return true;
    }
    return collideObjects(dt);
}

bool Projectile::nearestForeignBody(uint32_t& slot, float& distance, float within)
{
    // The shooter's own bodies (hull and parts alike carry its key as their owner) never stop
    // its shot.
    Ogre::Vector3 point;
    return raycastDamageBodies(damage_, node_->getPosition(), facing(), point, slot, record_->ownerId, distance,
                               within);
}

bool Projectile::collideObjects(float dt)
{
    uint32_t slot = 0;
    float distance = -1.0f;
    const float reach = window(dt);
    // Nothing farther than the fuse or the tick's flight decides anything below.
    const float within = definition_->UseProximityFuse ? reach + definition_->ProxFuse_TGTDist : reach;
    // A body distance of zero or less does not count as a hit.
    if (!damage_ || !nearestForeignBody(slot, distance, within) || distance <= 0.0f)
        return false;
    const float amount = static_cast<float>(record_->damage);
    // A proximity fuse fires anywhere inside reach plus ProxFuse_TGTDist and bursts where the
    // round is, without moving to the body. With no DamageRange, only the found body takes the
    // damage.
    if (definition_->UseProximityFuse) {
        if (reach + definition_->ProxFuse_TGTDist <= distance)
            return false;
        if (warhead_->DamageRange == 0.0f)
            directDamage(slot, amount);
        else
            areaDamage(node_->getPosition(), warhead_->FriendlyFire);
    } else {
        // Without a fuse, the body must lie within this tick's reach, and the round moves to the
        // strike point first.
        if (reach <= distance)
            return false;
        burstAt(node_->getPosition() + facing() * distance);
        const GameObjectData* owner = damage_->getOwnerData(slot);
        // A body whose owner absorbs splash takes direct damage raised by a fifth instead of the
        // blast, so 50 becomes 60.
        if (owner && owner->absorbSplash)
            directDamage(slot, amount * 1.2f);
        else if (warhead_->DamageRange != 0.0f)
            areaDamage(node_->getPosition(), warhead_->FriendlyFire);
        else
            directDamage(slot, amount);
    }
    // Both flags are set for every body hit, whether by fuse or by contact.
    record_->hit = 1;
    record_->countedHit = 1;
    return true;
}

bool Projectile::groundTest(const float& dt, float& hitDistance)
{
    if (!floorRay(node_->getPosition(), facing(), groundPoint_, hitDistance))
        return false;
    // A floor nearer than the tick's window snaps the round onto the floor point and counts as a
    // ground hit.
    if (hitDistance < window(dt)) {
        node_->setPosition(groundPoint_);
        return true;
    }
    return false;
}

void Projectile::setBarrelRoot(const Ogre::Vector3& root)
{
    barrelRoot_ = root;
    // With a root set, firstLook steps back along the barrel before its first test.
    hasBarrelRoot_ = 1;
}

bool Projectile::firstLook(float dt)
{
    // Runs once per round.
    if (firstLooked_)
        return false;
    firstLooked_ = 1;
    const Ogre::Vector3 muzzle = node_->getPosition();
    // Back along the shot's own line (the spread has turned it off the barrel's) by the barrel's
    // length, so the look never reaches behind the gun.
    const float barrel = hasBarrelRoot_ ? muzzle.distance(barrelRoot_) : 0.0f;
    // For example, with the root 3 units behind the muzzle, the round is moved 3 units back along
    // its facing and the block reach grows by 3.
    node_->setPosition(muzzle - facing() * barrel);
    extraReach_ = barrel;
    const bool hit = rayHitTest(dt);
    extraReach_ = 0.0f;
    // On a hit the round stays where the test left it; otherwise it returns to the muzzle.
    if (!hit)
        node_->setPosition(muzzle);
    return hit;
}

void Projectile::pauseSounds()
{
    // Only the impact and live sounds are paused; the spawn sound plays on.
    for (audio::Sound* sound : {impactSound_, liveSound_})
        if (sound && sound->isPlaying())
            sound->pause();
}

void Projectile::resumeSounds()
{
    // Only sounds that were paused resume, so a stopped live sound stays stopped.
    for (audio::Sound* sound : {impactSound_, liveSound_})
        if (sound && sound->isPaused())
            sound->play();
}

P_bullet::P_bullet(GamePlayData* playData, Ogre::SceneManager* scene, audio::SoundManager* sounds,
                   DamageRegistry* damage, const Ogre::Vector3& position, float addedSpeed,
                   const Ogre::Quaternion& orientation, uint32_t serial, float spread, uint32_t ownerId,
                   projParams* definition, WarHeadParams* warhead, FxPool* fx, TargetRegistry* targets, int32_t team,
                   uint32_t damageAmount)
    : Projectile(playData, scene, sounds, damage, fx, definition, warhead, targets)
{
    // An unguided bullet: its record has target slot 0 and tracking 0.
    setUpNode("bullet" + std::to_string(serial), definition->meshName, position, orientation);
    speed_ = definition->Speed + addedSpeed;
    life_ = definition->timeToLive;
    applySpread(spread);
    makeRecord(serial, ownerId, team, 0, damageAmount, 0);
    makeFlightSounds(serial);
    applyMinDistVisible();
}

P_bullet::~P_bullet() = default;

bool P_bullet::onHit(bool& hitReport)
{
    // The whole node is hidden and a hit is reported before the warhead detonates.
    hideNode();
    stopLiveSound();
    hitReport = true;
    detonate();
    // With an impact sound, the round lives on in the exploded state until the sound ends;
    // otherwise returning false removes it at once.
    if (warhead_->hasImpactSound && impactSound_) {
        record_->state = ProjectileState_Exploded;
        return true;
    }
    return false;
}

bool P_bullet::advance(const float& dt, bool& hitReport)
{
    // Keeps the position from before this tick's move.
    lastPosition_ = node_->getPosition();
    advanceDistance(dt);
    // Each tick's test looks one tick's travel ahead of the moved round: the first travel needs
    // its own look.
    if (firstLook(dt))
        return onHit(hitReport);
    moveForward(dt);
    life_ -= dt;
    accelerate(dt);
    if (rayHitTest(dt))
        return onHit(hitReport);
    // The round dies without a blast when its life turns negative. For example, life 0.05 at dt
    // 0.02 reads 0.03, then 0.01, then -0.01, so it ends on the third tick.
    return life_ >= 0.0f;
}
