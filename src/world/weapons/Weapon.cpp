/*
 * Gives a ground weapon its cannon and muzzle scene nodes, its fire sound and fire reactor, and
 * its firing numbers, taken either from a weapon cache record or from INI text. Both readCache and
 * readIni fill one WeaponCacheRecord and hand it to build, which tears down what was there,
 * resolves the definitions, makes the nodes, copies the numbers and attaches the sound and reactor
 * to the muzzle. writeCache goes the other way through fillRecord. Each update drives the looping
 * sound and reactor, then fires one projectile through the ProjectileManager when the trigger is
 * held, the cooldown is zero, ammo is left or unlimited, and everything needed to fire exists.
 * After that the cooldown counts down.
 */
#include "world/weapons/Weapon.h"

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "core/Utilities.h"
#include "definitions/ProjectileDefRegistry.h"
#include "definitions/WarheadDefRegistry.h"
#include "world/effects/FxPool.h"
#include "world/effects/VirtualReactor.h"
#include "world/weapons/ProjectileManager.h"
#include "world/weapons/WeaponContext.h"

#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreStringConverter.h>

Weapon::Weapon(const WeaponContext& context, int32_t ownerSlot, int32_t team)
    : playData_(context.playData),
      scene_(context.scene),
      sounds_(context.sounds),
      projectiles_(context.projectiles),
      fx_(context.fx),
      ownerSlot_(ownerSlot),
      team_(team)
{
}

Weapon::~Weapon() = default;

void Weapon::setAmmoFraction(float fraction)
{
    // The product is truncated: a max of 30 at 0.5 gives 15, and at 0.55 gives 16.5, which becomes
    // 16.
    const float ammo = static_cast<float>(maxAmmo_) * fraction;
    // Truncation toward zero; a negative or NaN product is no ammunition.
    ammo_ = ammo > 0.0f ? static_cast<uint32_t>(ammo) : 0u;
    onAmmoChanged();
}

std::string weaponIniText(const IniSource& ini, const std::string& section, const std::string& key)
{
    // Every quote is stripped from the raw value before any parsing, so quoted and unquoted INI
    // values read alike.
    return stripAllQuotes(ini.text(section, key));
}

namespace {
float iniReal(const IniSource& ini, const char* section, const char* key)
{
    return Ogre::StringConverter::parseReal(weaponIniText(ini, section, key));
}
uint32_t iniUint(const IniSource& ini, const char* section, const char* key)
{
    return Ogre::StringConverter::parseUnsignedInt(weaponIniText(ini, section, key));
}
bool iniFlag(const IniSource& ini, const char* section, const char* key)
{
    return Ogre::StringConverter::parseBool(weaponIniText(ini, section, key));
}
Ogre::Vector3 iniVec3(const IniSource& ini, const char* section, const char* key)
{
    return Ogre::StringConverter::parseVector3(weaponIniText(ini, section, key));
}
}  // namespace

uint32_t scaledDamage(uint32_t damage, float multiplier)
{
    // The product is done in double so the full uint32 range keeps its precision. 100 × 1.5 gives
    // 150, while 3e9 × 2 is capped at 4294967295.
    const double scaled = static_cast<double>(damage) * multiplier;
    // Truncated toward zero; a negative or NaN product deals nothing, an overflow the top.
    if (!(scaled > 0.0))
        return 0;
    return scaled >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(scaled);
}

uint32_t readProjectileTypeIni(const std::string& projectileName)
{
    IniSource ini;
    // An absent projectile name or a file that fails to load gives type 0.
    if (isAbsentName(projectileName) || !ini.load(definitionIniPath(definition_families::Projectile, projectileName)))
        return 0;
    return iniUint(ini, "Data", "ProjectileType");
}

GroundWeapon::GroundWeapon(const WeaponContext& context, const std::string& name, Ogre::SceneNode* parent,
                           uint8_t /*flag*/, int32_t ownerSlot, int32_t team, const Ogre::Vector3& cannonPosition,
                           const Ogre::Vector3& cannonDirection)
    : Weapon(context, ownerSlot, team)
{
    // The constructor builds only from the weapon cache. Without a parent or a cache record,
    // nothing is built and canFireProjectile stays false.
    GroundWeapon::readCache(name, context.projectileDefs, context.warheadDefs, parent, cannonPosition,
                            cannonDirection);
}

// Builds nothing, so the weapon cannot fire until a build succeeds.
GroundWeapon::GroundWeapon(NoCache, const WeaponContext& context, int32_t ownerSlot, int32_t team)
    : Weapon(context, ownerSlot, team)
{
}

GroundWeapon::~GroundWeapon() { teardown(); }

void GroundWeapon::teardown()
{
    // Every step checks for null, so teardown is harmless on an empty weapon, and build can call
    // it first.
    if (fireReactor_) {
        fireReactor_->detachToWorld();
        fireReactor_ = nullptr;
    }
    // The sound hangs on the muzzle node: off it before the node goes.
    if (fireSound_ && fireSound_->getParentSceneNode())
        fireSound_->getParentSceneNode()->detachObject(fireSound_);
    // The muzzle goes first, while muzzleNode_ still names a live node. The cannon's
    // removeAndDestroyAllChildren below would otherwise destroy it behind that pointer.
    if (muzzleNode_) {
        muzzleNode_->removeAndDestroyAllChildren();
        scene_->destroySceneNode(muzzleNode_);
        muzzleNode_ = nullptr;
    }
    if (fireSound_) {
        sounds_->destroySound(fireSound_);
        fireSound_ = nullptr;
    }
    if (cannonNode_) {
        // Each pass takes index 0, because detaching shifts the remaining objects down.
        while (cannonNode_->numAttachedObjects() > 0) {
            Ogre::MovableObject* object = cannonNode_->getAttachedObject(0);
            cannonNode_->detachObject(object);
            scene_->destroyMovableObject(object);
        }
        if (cannonNode_->getParent())
            cannonNode_->getParent()->removeChild(cannonNode_);
        cannonNode_->removeAndDestroyAllChildren();
        scene_->destroySceneNode(cannonNode_);
        cannonNode_ = nullptr;
    }
    // The definitions belong to the registries, so only the pointers are cleared.
    projectile_ = nullptr;
    warhead_ = nullptr;
}

void GroundWeapon::resolveDefinitions(const WeaponCacheRecord& r, ProjectileDefRegistry* projectiles,
                                      WarheadDefRegistry* warheads)
{
    // A missing registry leaves its definition null, which blocks firing.
    projectile_ = projectiles ? projectiles->getParams(r.projectile, r.projectileType) : nullptr;
    warhead_ = warheads ? warheads->getParams(r.warhead) : nullptr;
}

void GroundWeapon::makeNodes(Ogre::SceneNode* parent, const Ogre::Vector3& cannonPosition,
                             const Ogre::Vector3& cannonDirection, const Ogre::Vector3& muzzlePosition)
{
    // The cannon is aimed along its local -Z, the axis projectiles fly along. A zero direction
    // keeps the identity orientation.
    cannonNode_ = parent->createChildSceneNode(Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    cannonNode_->setPosition(cannonPosition);
    cannonNode_->setFixedYawAxis(true, Ogre::Vector3::UNIT_Y);
    if (cannonDirection != Ogre::Vector3::ZERO)
        cannonNode_->setDirection(cannonDirection, Ogre::Node::TS_LOCAL, Ogre::Vector3::NEGATIVE_UNIT_Z);
    muzzleNode_ = cannonNode_->createChildSceneNode(Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    // The muzzle offset is in the cannon's space. Shots spawn at the muzzle's world pose, and the
    // barrel root is the cannon's origin.
    muzzleNode_->setPosition(muzzlePosition);
    muzzleNode_->setFixedYawAxis(true, Ogre::Vector3::UNIT_Y);
}

void GroundWeapon::applyNumbers(const WeaponCacheRecord& r)
{
    ammo_ = r.ammo;
    maxAmmo_ = r.ammo;
    fireInterval_ = r.RateOfFire;
    coolDown_ = 0.0f;
    spread_ = r.MaxOffsetFireAngle;
    aiContFire_ = r.AIContFire;
    damage_ = r.Damage;
    // A LockArea of 0 becomes 10, so a cache written afterwards stores 10.
    lockArea_ = r.LockArea == 0.0f ? 10.0f : r.LockArea;
    lockSpeed_ = r.LockSpeed;
    lockRange_ = r.LockRange;
}

void GroundWeapon::makeSoundAndReactor(const WeaponCacheRecord& r)
{
    // For owner slot 3 the names tried are wFireS3, then wFireS3_2, wFireS3_3 and so on, until one
    // is unused. The muzzle node already exists here, because makeNodes runs first.
    if (r.hasFireSound && !isAbsentName(r.FireSound) && sounds_) {
        // An owner may hold several weapons at once (main, pick-up, its parts' guns): each fire
        // sound gets a name of its own, the owner's first one the plain name.
        const std::string base = "wFireS" + std::to_string(ownerSlot_);
        std::string name = base;
        for (int n = 2; sounds_->hasSound(name); ++n)
            name = base + "_" + std::to_string(n);
        fireSound_ = sounds_->createSound(name, r.FireSound, false, false);
        muzzleNode_->attachObject(fireSound_);
        if (r.FireSound_isLoop)
            fireSound_->setLoop(true);
    }
    fireReactor_ = nullptr;
    fireReactorLoop_ = false;
    if (r.hasFireReactor) {
        // With no FxPool the reactor stays null, but the loop flag is still kept.
        fireReactor_ = fx_ ? fx_->spawnReactor(muzzleNode_, r.FireReactorName) : nullptr;
        fireReactorLoop_ = r.FireReactor_Loop;
    }
}

void GroundWeapon::fillRecord(WeaponCacheRecord& r) const
{
    if (projectile_) {
        r.projectileType = projectile_->ProjectileType;
        r.projectile = projectile_->getName();
    }
    if (warhead_) {
        r.warheadType = warhead_->getWarheadType();
        r.warhead = warhead_->getName();
    }
    // This is the muzzle's local position, the same value makeNodes took from CannonPos, so it
    // round-trips.
    r.CannonPos = muzzleNode_ ? muzzleNode_->getPosition() : Ogre::Vector3::ZERO;
    // The current ammo is written, and reading the record back sets both ammo and maxAmmo from it.
    // A weapon cached after firing therefore comes back with a lower maximum.
    r.ammo = ammo_;
    r.RateOfFire = fireInterval_;
    r.MaxOffsetFireAngle = spread_;
    r.AIContFire = aiContFire_;
    r.Damage = damage_;
    r.LockArea = lockArea_;
    r.LockSpeed = lockSpeed_;
    r.LockRange = lockRange_;
    r.hasFireSound = fireSound_ != nullptr;
    if (fireSound_) {
        r.FireSound = fireSound_->getFileName();
        r.FireSound_isLoop = fireSound_->isLooping();
    }
    r.hasFireReactor = fireReactor_ != nullptr;
    if (fireReactor_) {
        // A reactor without params is written with an empty name.
        r.FireReactorName = fireReactor_->getParams() ? fireReactor_->getParams()->getName() : "";
        r.FireReactor_Loop = fireReactorLoop_;
    }
}

void GroundWeapon::readProjectileIni(const IniSource& ini, WeaponCacheRecord& r)
{
    r.projectile = weaponIniText(ini, "Data", "projectile");
    // The type comes from the projectile's own INI, not from the weapon's.
    r.projectileType = readProjectileTypeIni(r.projectile);
    r.warhead = weaponIniText(ini, "Data", "warhead");
}

void GroundWeapon::readSharedIni(const IniSource& ini, WeaponCacheRecord& r)
{
    r.CannonPos = iniVec3(ini, "Data", "CannonPos");
    r.ammo = iniUint(ini, "Data", "ammo");
    r.RateOfFire = iniReal(ini, "Data", "RateOfFire");
    r.MaxOffsetFireAngle = iniReal(ini, "Data", "MaxOffsetFireAngle");
    r.AIContFire = iniFlag(ini, "Data", "AIContFire");
    r.Damage = iniUint(ini, "Data", "Damage");
    r.LockArea = iniReal(ini, "Data", "LockArea");
    r.LockSpeed = iniReal(ini, "Data", "LockSpeed");
    r.LockRange = iniReal(ini, "Data", "LockRange");
    r.FireSound = weaponIniText(ini, "Sound", "FireSound");
    r.hasFireSound = !isAbsentName(r.FireSound);
    // The loop flag is read only when there is a sound, and stays false otherwise.
    r.FireSound_isLoop = r.hasFireSound && iniFlag(ini, "Sound", "FireSound_isLoop");
    r.hasFireReactor = iniFlag(ini, "Effect", "HasFireEffect");
    // Without HasFireEffect the reactor fields keep the record's defaults.
    if (r.hasFireReactor) {
        r.FireReactorName = weaponIniText(ini, "Effect", "FireReactorName");
        r.FireReactor_Loop = iniFlag(ini, "Effect", "FireReactor_Loop");
    }
}

void GroundWeapon::build(const WeaponCacheRecord& r, ProjectileDefRegistry* projectiles, WarheadDefRegistry* warheads,
                         Ogre::SceneNode* parent, const Ogre::Vector3& cannonPosition,
                         const Ogre::Vector3& cannonDirection)
{
    // Teardown comes first so that a rebuild does not leave the old nodes behind. The nodes come
    // before the sound and reactor, which both attach to the muzzle.
    teardown();
    resolveDefinitions(r, projectiles, warheads);
    makeNodes(parent, cannonPosition, cannonDirection, r.CannonPos);
    applyNumbers(r);
    makeSoundAndReactor(r);
}

bool GroundWeapon::readIni(const std::string& name, ProjectileDefRegistry* projectiles, WarheadDefRegistry* warheads,
                           Ogre::SceneNode* parent, const Ogre::Vector3& cannonPosition,
                           const Ogre::Vector3& cannonDirection)
{
    IniSource ini;
    // On failure the weapon is left exactly as it was.
    if (!parent || !ini.load(definitionIniPath(weapon_cache::family(), name)))
        return false;
    WeaponCacheRecord r;
    readProjectileIni(ini, r);
    readSharedIni(ini, r);
    build(r, projectiles, warheads, parent, cannonPosition, cannonDirection);
    return true;
}

bool GroundWeapon::readCache(const std::string& name, ProjectileDefRegistry* projectiles,
                             WarheadDefRegistry* warheads, Ogre::SceneNode* parent,
                             const Ogre::Vector3& cannonPosition, const Ogre::Vector3& cannonDirection)
{
    WeaponCacheRecord r;
    // Like readIni, a missing parent or a missing record changes nothing.
    if (!parent || !weapon_cache::read(name, WeaponCacheKind::Ground, r))
        return false;
    build(r, projectiles, warheads, parent, cannonPosition, cannonDirection);
    return true;
}

bool GroundWeapon::writeCache(const std::string& name, const std::string& /*meshName*/)
{
    WeaponCacheRecord r;
    fillRecord(r);
    return weapon_cache::write(name, WeaponCacheKind::Ground, r);
}

bool GroundWeapon::canFireProjectile() const
{
    return muzzleNode_ && projectile_ && warhead_ && projectiles_;
}

void GroundWeapon::spawnProjectile(float addedSpeed, bool hasTarget, int32_t targetSlot, uint32_t damage)
{
    const uint8_t tracking = hasTarget ? 1 : 0;
    // tracking and barrelRoot are locals whose addresses are only used during the spawn call. A
    // targetSlot of -1 reaches spawn as 4294967295.
    const Ogre::Vector3 barrelRoot = cannonNode_->_getDerivedPosition();
    projectiles_->spawn(team_, static_cast<int32_t>(projectile_->ProjectileType), muzzleNode_->_getDerivedPosition(),
                        muzzleNode_->_getDerivedOrientation(), addedSpeed, spread_, static_cast<uint32_t>(ownerSlot_),
                        damage, projectile_, warhead_, &tracking, static_cast<uint32_t>(targetSlot),
                        &Ogre::Vector3::ZERO, &barrelRoot);
}

void GroundWeapon::holdLoops(bool trigger)
{
    // A looping reactor gets state 1 when the trigger is released. While it is held, it gets state
    // 2, or state 1 again when out of ammo without unlimited ammo.
    if (fireReactor_ && fireReactorLoop_) {
        if (!trigger)
            fireReactor_->setState(1);
        else
            fireReactor_->setState(ammo_ == 0 && !unlimitedAmmo_ ? 1 : 2);
    }
    // The loop sound only changes when the trigger state differs from what is playing.
    if (fireSound_ && fireSound_->isLooping()) {
        if (trigger && !fireSound_->isPlaying())
            fireSound_->play();
        else if (!trigger && fireSound_->isPlaying())
            fireSound_->stop();
    }
}

void GroundWeapon::update(float dt, float addedSpeed, bool trigger, bool hasTarget, int32_t targetSlot)
{
    holdLoops(trigger);
    // A weapon built without its cache or definitions has nothing to fire from or with.
    if (trigger && coolDown_ == 0.0f && (ammo_ > 0 || unlimitedAmmo_) && canFireProjectile()) {
        if (fireSound_) {
            // Stopping first makes each shot restart the sound from its beginning.
            fireSound_->stop();
            fireSound_->play();
        }
        if (fireReactor_ && !fireReactorLoop_)
            fireReactor_->setState(3);
        spawnProjectile(addedSpeed, hasTarget, targetSlot, scaledDamage(damage_, damageMultiplier_));
        // The cooldown starts and is decremented in the same tick. With an interval of 0.5, dt of
        // 0.125 and a multiplier of 1, it reads 0.375, 0.25, 0.125 and then 0, so the next shot
        // comes on the fourth tick after this one.
        coolDown_ = fireInterval_;
        // With unlimited ammo and none left, the count stays at 0.
        if (ammo_ > 0)
            --ammo_;
    }
    if (coolDown_ > 0.0f) {
        // A rateMultiplier of 2 halves the time between shots.
        coolDown_ -= rateMultiplier_ * dt;
        if (coolDown_ < 0.0f)
            coolDown_ = 0.0f;
    }
}

void GroundWeapon::tick(float dt, float addedSpeed, bool trigger, bool hasTarget, int32_t targetSlot)
{
    update(dt, addedSpeed, trigger, hasTarget, targetSlot);
}

GroundWeapon* makeGroundWeapon(WeaponContext* context, const std::string& name, Ogre::SceneNode* parent,
                               uint8_t flag, int32_t ownerSlot, int32_t team, const Ogre::Vector3& cannonPosition,
                               const Ogre::Vector3& cannonDirection)
{
    // The caller owns the returned object, and context must not be null.
    return new GroundWeapon(*context, name, parent, flag, ownerSlot, team, cannonPosition, cannonDirection);
}
