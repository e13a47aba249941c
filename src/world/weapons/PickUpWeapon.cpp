/*
 * Builds and runs the weapon a vehicle gets from a pickup. Construction reads a record from the
 * weapon cache, or readIni reads one from an ini file; both pass it to buildPickUp, which lets
 * GroundWeapon build the cannon and then adds the special-shot settings and mesh, and then to
 * setUpAnimations, which needs that mesh. writeCache turns the live state back into a record. Each
 * frame, tick counts down this weapon's slow-time bubble and advances the idle animation, then
 * update decides whether a pulled trigger fires a projectile or writes a spawn request or bubble
 * into the shared GamePlayData.
 */
#include "world/weapons/PickUpWeapon.h"

#include "audio/Sound.h"
#include "core/GamePlayData.h"
#include "definitions/DefinitionCache.h"
#include "world/effects/VirtualReactor.h"
#include "world/weapons/WeaponContext.h"

#include <OgreAnimationState.h>
#include <OgreEntity.h>
#include <OgreException.h>
#include <OgreLogManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSkeletonInstance.h>
#include <OgreStringConverter.h>

// The base is built without a cache read, and the qualified readCache call then fills this weapon
// in. Its result is dropped, so a missing cache entry or a null parent leaves the weapon with its
// defaults.
PickUpWeapon::PickUpWeapon(const WeaponContext& context, const std::string& name, Ogre::SceneNode* parent,
                           uint8_t /*flag*/, int32_t ownerSlot, int32_t team, const Ogre::Vector3& cannonPosition,
                           const Ogre::Vector3& cannonDirection)
    : GroundWeapon(NoCache{}, context, ownerSlot, team)
{
    PickUpWeapon::readCache(name, context.projectileDefs, context.warheadDefs, parent, cannonPosition,
                            cannonDirection);
}

PickUpWeapon::~PickUpWeapon()
{
    // Only this weapon's own running bubble is ended.
    if (timeSlowTimer_ != 0.0f && playData_)
        playData_->bubble.active = 0;
    // The animation states belong to the entity, so they are only forgotten here.
    fireAnim_ = nullptr;
    idleAnim_ = nullptr;
    actorName_.clear();
    weaponIcon_.clear();
    weaponArrow_.clear();
    // The mesh entity goes with the cannon node's objects in ~GroundWeapon.
}

// Runs before every rebuild so that animation states and the entity pointer from an earlier build
// are not carried into the new one; setUpAnimations finds them again only on the new entity.
void PickUpWeapon::clearPickUp()
{
    fireAnim_ = nullptr;
    idleAnim_ = nullptr;
    weaponEntity_ = nullptr;  // destroyed with the cannon node's objects
}

// Shared by readCache and readIni. The mesh below is attached to cannonNode_ after the base build
// has run.
void PickUpWeapon::buildPickUp(const WeaponCacheRecord& r, ProjectileDefRegistry* projectiles,
                               WarheadDefRegistry* warheads, Ogre::SceneNode* parent,
                               const Ogre::Vector3& cannonPosition, const Ogre::Vector3& cannonDirection)
{
    clearPickUp();
    build(r, projectiles, warheads, parent, cannonPosition, cannonDirection);
    isSpecial_ = r.IsSpecial;
    // A special weapon never fires a projectile, so the projectile and warhead pointers from the
    // base build are dropped.
    if (isSpecial_) {
        projectile_ = nullptr;
        warhead_ = nullptr;
    }
    // An actor breeder must be special, and a time slower must be special and not a breeder, so at
    // most one of the two special shots is set. The actor and bubble values are copied either way.
    actorBreeder_ = isSpecial_ && r.ActorBreeder;
    actorWithAI_ = r.AB_AWithAI;
    actorOffset_ = r.AB_Offset;
    actorType_ = r.AB_ActorType;
    actorTeam_ = r.AB_ActorTeam;
    actorName_ = r.AB_Actor;
    timeSlower_ = isSpecial_ && !r.ActorBreeder && r.TimeSlower;
    timeSlowScale_ = r.ZV_Scale;
    timeSlowDuration_ = r.ZV_Time;
    weaponIcon_ = r.WeaponIcon;
    weaponArrow_ = r.WeaponArrow;
    if (r.hasWeaponMesh && !r.WeaponMesh.empty()) {
        // Ogre entity names must be unique within the scene manager. This one is keyed by owner
        // slot, and a creation that throws for any reason ends in the catch below.
        const std::string entityName = "PickW" + std::to_string(ownerSlot_);
        try {
            weaponEntity_ = scene_->createEntity(entityName, r.WeaponMesh);
            cannonNode_->attachObject(weaponEntity_);
        } catch (const Ogre::Exception& e) {
            // A missing mesh leaves the weapon without its looks; it still fires.
            Ogre::LogManager::getSingleton().logMessage("Weapon mesh '" + r.WeaponMesh +
                                                        "' not loaded: " + e.getDescription());
            weaponEntity_ = nullptr;
        }
    }
}

void PickUpWeapon::setUpAnimations(const WeaponCacheRecord& r, float idleSpeed)
{
    // Without a skeletal mesh, or without animations in the record, nothing is set up and both
    // animation states stay null; update and writeCache treat that as no animation.
    if (!weaponEntity_ || !weaponEntity_->hasSkeleton() || !r.hasAnimations)
        return;
    // Cumulative blending lets the idle and fire animations play on the skeleton at the same time.
    weaponEntity_->getSkeleton()->setBlendMode(Ogre::ANIMBLEND_CUMULATIVE);
    if (r.hasFireAnim) {
        // The loop flag is kept even when the named animation is not on the mesh.
        fireAnimLoop_ = r.FireAnim_Loop;
        if (!r.FireAnim.empty() && weaponEntity_->hasAnimationState(r.FireAnim)) {
            fireAnim_ = weaponEntity_->getAnimationState(r.FireAnim);
            fireAnim_->setEnabled(true);
            fireAnim_->setLoop(fireAnimLoop_);
            // A one-shot fire animation starts parked at its end, so it shows nothing until
            // startFireEffects rewinds it to zero on a shot.
            if (!fireAnimLoop_)
                fireAnim_->setTimePosition(fireAnim_->getLength());
        }
    }
    if (r.hasIdleAnim) {
        // The idle animation always loops; tick applies its speed each frame.
        idleAnimSpeed_ = idleSpeed;
        if (!r.IdleAnim.empty() && weaponEntity_->hasAnimationState(r.IdleAnim)) {
            idleAnim_ = weaponEntity_->getAnimationState(r.IdleAnim);
            idleAnim_->setEnabled(true);
            idleAnim_->setLoop(true);
        }
    }
}

bool PickUpWeapon::readCache(const std::string& name, ProjectileDefRegistry* projectiles,
                             WarheadDefRegistry* warheads, Ogre::SceneNode* parent,
                             const Ogre::Vector3& cannonPosition, const Ogre::Vector3& cannonDirection)
{
    WeaponCacheRecord r;
    // Nothing is built when there is no parent node or no cache entry of the PickUp kind.
    if (!parent || !weapon_cache::read(name, WeaponCacheKind::PickUp, r))
        return false;
    buildPickUp(r, projectiles, warheads, parent, cannonPosition, cannonDirection);
    // The cache holds the idle speed as a whole number.
    setUpAnimations(r, static_cast<float>(r.IdleAnimSpd));
    return true;
}

bool PickUpWeapon::readIni(const std::string& name, ProjectileDefRegistry* projectiles, WarheadDefRegistry* warheads,
                           Ogre::SceneNode* parent, const Ogre::Vector3& cannonPosition,
                           const Ogre::Vector3& cannonDirection)
{
    IniSource ini;
    if (!parent || !ini.load(definitionIniPath(weapon_cache::family(), name)))
        return false;
    // Shorthands that read one key as a bool or as a real.
    auto flag = [&](const char* section, const char* key) {
        return Ogre::StringConverter::parseBool(weaponIniText(ini, section, key));
    };
    auto real = [&](const char* section, const char* key) {
        return Ogre::StringConverter::parseReal(weaponIniText(ini, section, key));
    };
    WeaponCacheRecord r;
    // Only one branch of keys is read. A normal weapon reads its projectile settings; a special
    // one reads the breeder keys or, when that flag is off, the time-slower keys, which matches
    // the exclusivity that buildPickUp enforces.
    r.IsSpecial = flag("Special", "IsSpecial");
    if (!r.IsSpecial) {
        readProjectileIni(ini, r);
    } else {
        r.ActorBreeder = flag("Special", "ActorBreeder");
        if (r.ActorBreeder) {
            r.AB_AWithAI = flag("Special", "AB_AWithAI");
            r.AB_Offset = Ogre::StringConverter::parseVector3(weaponIniText(ini, "Special", "AB_Offset"));
            r.AB_ActorType = Ogre::StringConverter::parseUnsignedInt(weaponIniText(ini, "Special", "AB_ActorType"));
            r.AB_ActorTeam = Ogre::StringConverter::parseUnsignedInt(weaponIniText(ini, "Special", "AB_ActorTeam"));
            r.AB_Actor = weaponIniText(ini, "Special", "AB_Actor");
        } else {
            r.TimeSlower = flag("Special", "TimeSlower");
            if (r.TimeSlower) {
                r.ZV_Scale = real("Special", "ZV_Scale");
                r.ZV_Time = real("Special", "ZV_Time");
            }
        }
    }
    r.WeaponMesh = weaponIniText(ini, "Data", "WeaponMesh");
    r.hasWeaponMesh = !r.WeaponMesh.empty();
    readSharedIni(ini, r);
    r.WeaponIcon = weaponIniText(ini, "Data", "WeaponIcon");
    r.WeaponArrow = weaponIniText(ini, "Data", "WeaponArrow");
    // An ini-built weapon always asks for animations, and each one is set up only if its name is
    // given and found on the mesh.
    r.hasAnimations = true;
    r.FireAnim = weaponIniText(ini, "Anim", "FireAnim");
    r.hasFireAnim = !r.FireAnim.empty();
    r.FireAnim_Loop = flag("Anim", "FireAnim_Loop");
    r.IdleAnim = weaponIniText(ini, "Anim", "IdleAnim");
    r.hasIdleAnim = !r.IdleAnim.empty();
    buildPickUp(r, projectiles, warheads, parent, cannonPosition, cannonDirection);
    // Unlike the cache, the ini gives the idle speed as a real, so fractions survive until
    // writeCache truncates them.
    setUpAnimations(r, real("Anim", "IdleAnimSpd"));
    return true;
}

bool PickUpWeapon::writeCache(const std::string& name, const std::string& meshName)
{
    WeaponCacheRecord r;
    // The base fields come from fillRecord. The pickup fields follow, taken from live state rather
    // than from what was read.
    fillRecord(r);
    r.IsSpecial = isSpecial_;
    r.ActorBreeder = actorBreeder_;
    r.AB_AWithAI = actorWithAI_;
    r.AB_Offset = actorOffset_;
    r.AB_ActorType = actorType_;
    r.AB_ActorTeam = actorTeam_;
    r.AB_Actor = actorName_;
    r.TimeSlower = timeSlower_;
    r.ZV_Scale = timeSlowScale_;
    r.ZV_Time = timeSlowDuration_;
    // A mesh that failed to load is written as absent, so a weapon rebuilt from this cache does
    // not try it again.
    r.hasWeaponMesh = weaponEntity_ != nullptr;
    r.WeaponMesh = weaponEntity_ ? meshName : "";
    r.WeaponIcon = weaponIcon_;
    r.WeaponArrow = weaponArrow_;
    // Animation names come from the live states, so a name that was not found on the mesh is not
    // stored.
    r.hasFireAnim = fireAnim_ != nullptr;
    if (fireAnim_) {
        r.FireAnim_Loop = fireAnimLoop_;
        r.FireAnim = fireAnim_->getAnimationName();
    }
    r.hasIdleAnim = idleAnim_ != nullptr;
    if (idleAnim_) {
        // Stored whole, as the cache holds it.
        r.IdleAnimSpd = idleAnimSpeed_ > 0.0f ? static_cast<uint32_t>(idleAnimSpeed_) : 0u;
        r.IdleAnim = idleAnim_->getAnimationName();
    }
    return weapon_cache::write(name, WeaponCacheKind::PickUp, r);
}

void PickUpWeapon::startFireEffects()
{
    // A one-shot fire animation is rewound so that update plays it through once; a non-looping
    // fire reactor is put in state 3.
    if (fireAnim_ && !fireAnimLoop_)
        fireAnim_->setTimePosition(0.0f);
    if (fireReactor_ && !fireReactorLoop_)
        fireReactor_->setState(3);
}

void PickUpWeapon::tick(float dt, float addedSpeed, bool trigger, bool hasTarget, int32_t targetSlot)
{
    // A nonzero timer means this weapon opened the bubble that is running. For example, with 0.01
    // left and dt 0.016 the timer goes to -0.006, is clamped to 0, and the shared bubble is
    // switched off.
    if (timeSlowTimer_ != 0.0f) {
        timeSlowTimer_ -= dt;
        if (timeSlowTimer_ <= 0.0f) {
            timeSlowTimer_ = 0.0f;
            if (playData_)
                playData_->bubble.active = 0;
        }
    }
    // The idle animation advances at idleAnimSpeed_ times real time; at 0 it stands still.
    if (idleAnim_)
        idleAnim_->addTime(dt * idleAnimSpeed_);
    update(dt, addedSpeed, trigger, hasTarget, targetSlot);
}

void PickUpWeapon::update(float dt, float addedSpeed, bool trigger, bool hasTarget, int32_t targetSlot)
{
    // A one-shot fire animation always advances, so after a rewind it plays out and then rests at
    // its end. A looping one advances only while the trigger is held.
    if (fireAnim_ && !fireAnimLoop_)
        fireAnim_->addTime(dt);
    holdLoops(trigger);
    if (trigger && fireAnim_ && fireAnimLoop_)
        fireAnim_->addTime(dt);
    // Nothing to fire from (no cache) or with (a projectile shot without its definitions).
    const bool canFire = isSpecial_ ? (muzzleNode_ && playData_) : canFireProjectile();
    // A shot needs the trigger, a fully spent cooldown (exactly zero, which the clamp below
    // provides) and ammo or unlimited ammo.
    if (trigger && coolDown_ == 0.0f && (ammo_ > 0 || unlimitedAmmo_) && canFire) {
        // The fire sound is stopped first so that each shot plays it again.
        if (fireSound_) {
            fireSound_->stop();
            fireSound_->play();
        }
        if (!isSpecial_) {
            startFireEffects();
            spawnProjectile(addedSpeed, hasTarget, targetSlot, damage_);
        } else {
            // Only one spawn request can be pending in GamePlayData; while one is pending, this
            // shot writes nothing.
            if (actorBreeder_ && !playData_->spawnRequest.pending) {
                startFireEffects();
                SpawnRequest& request = playData_->spawnRequest;
                request.pending = 1;
                request.withAI = actorWithAI_ ? 1 : 0;
                request.position = muzzleNode_->_getDerivedPosition();
                request.offset = actorOffset_;
                request.orientation = muzzleNode_->_getDerivedOrientation();
                playData_->setSpawnRequestName(actorName_);
                request.actorType = actorType_;
                request.actorTeam = actorTeam_;
            }
            // The bubble is shared by all weapons, and none opens while any is active. This weapon
            // records its muzzle and owner slot and starts its own timer.
            if (timeSlower_ && !playData_->bubble.active) {
                startFireEffects();
                SlowTimeBubble& bubble = playData_->bubble;
                bubble.active = 1;
                bubble.scale = timeSlowScale_;
                bubble.ownerNode = muzzleNode_;
                bubble.ownerKey = ownerSlot_;
                timeSlowTimer_ = timeSlowDuration_;
            }
        }
        // Cooldown and ammo are spent on every accepted pull, including when a special shot wrote
        // nothing because a request or bubble was already pending. Ammo is not counted down when
        // it is zero and unlimited.
        coolDown_ = fireInterval_;
        if (ammo_ > 0)
            --ammo_;
    }
    // For example, with fireInterval_ 0.5 and dt 0.2 the cooldown reads 0.3 after the firing tick,
    // then 0.1, then clamps to 0, so the next shot comes on the fourth tick.
    if (coolDown_ > 0.0f) {
        coolDown_ -= dt;
        if (coolDown_ < 0.0f)
            coolDown_ = 0.0f;
    }
}

PickUpWeapon* makePickUpWeapon(WeaponContext* context, const std::string& name, Ogre::SceneNode* parent,
                               uint8_t flag, int32_t ownerSlot, int32_t team, const Ogre::Vector3& cannonPosition,
                               const Ogre::Vector3& cannonDirection)
{
    // The caller owns the returned weapon. context must be non-null, since it is dereferenced.
    return new PickUpWeapon(*context, name, parent, flag, ownerSlot, team, cannonPosition, cannonDirection);
}
