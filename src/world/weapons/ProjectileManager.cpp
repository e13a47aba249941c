/*
 * Keeps every live projectile in a growable vector of slots, the slot index doubling as the
 * projectile's serial. spawn takes the lowest free slot (growing the vector when none is free),
 * builds the concrete class for the type and stores it there. update first moves every shot's node
 * through the particle stock, then ticks each live projectile with its dt scaled by the slow-time
 * factor, counts the hits it reports, and frees its slot once it says it is done. The pause,
 * resume and destroy calls walk the same slots, and none of them changes the vector's size.
 */
#include "world/weapons/ProjectileManager.h"

#include "core/GamePlayData.h"
#include "definitions/projParams.h"
#include "world/effects/FxPool.h"
#include "world/effects/ParticleStock.h"
#include "world/weapons/BasicBomb.h"
#include "world/weapons/BasicRocket.h"
#include "world/weapons/Projectile.h"
#include "world/weapons/SlowTime.h"

#include <OgreSceneNode.h>

// The slot vector starts with kInitialSlots (50) free slots. The definition registry argument is
// not kept.
ProjectileManager::ProjectileManager(GamePlayData* playData, Ogre::SceneManager* scene, audio::SoundManager* sounds,
                                     DamageRegistry* damage, FxPool* fx, ShotStatistics* statistics,
                                     ProjectileDefRegistry*, TargetRegistry* targets)
    : playData_(playData), statistics_(statistics), targets_(targets), slots_(kInitialSlots), scene_(scene),
      damage_(damage), fx_(fx), sounds_(sounds)
{
}

ProjectileManager::~ProjectileManager()
{
    // The projectiles are destroyed and their slots marked free before the vector itself is
    // emptied.
    destroyAll();
    slots_.clear();
}

void ProjectileManager::grow()
{
    const size_t n = slots_.size();
    // Grows by half plus one, so even an empty vector grows: 50 becomes 76, 0 becomes 1. The new
    // slots are default-built and therefore free.
    slots_.resize(n + n / 2 + 1);
}

uint32_t ProjectileManager::findFreeSlot()
{
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].free)
            return static_cast<uint32_t>(i);
    // After the grow, the old size is the index of the first new slot, and that slot is free.
    const auto first = static_cast<uint32_t>(slots_.size());
    grow();
    return first;
}

void ProjectileManager::spawn(int32_t team, int32_t projectileType, const Ogre::Vector3& position,
                              const Ogre::Quaternion& orientation, float addedSpeed, float spread, uint32_t ownerId,
                              uint32_t damage, projParams* definition, WarHeadParams* warhead,
                              const uint8_t* tracking, uint32_t targetSlot, const Ogre::Vector3* dispenserVector,
                              const Ogre::Vector3* barrelRoot)
{
    // The slot is only marked taken at the end of this call. An early return leaves it free,
    // though the vector may already have grown to supply it.
    const uint32_t n = findFreeSlot();
    ++shots_;
    if (!definition || !warhead)
        return;
    const uint8_t track = tracking ? *tracking : 0;
    std::unique_ptr<Projectile> made;
    switch (projectileType) {
    case ProjectileKind_Bullet:
        made = std::make_unique<P_bullet>(playData_, scene_, sounds_, damage_, position, addedSpeed, orientation, n,
                                          spread, ownerId, definition, warhead, fx_, targets_, team, damage);
        break;
    case ProjectileKind_Rocket:
        made = std::make_unique<BasicRocket>(playData_, scene_, sounds_, damage_, position, addedSpeed, orientation,
                                             n, spread, ownerId, definition, warhead, fx_, targets_, team, damage);
        break;
    case ProjectileKind_Missile: {
        auto* missile = dynamic_cast<MissParams*>(definition);
        if (!missile)
            return;
        made = std::make_unique<BasicMissile>(playData_, scene_, sounds_, damage_, position, addedSpeed, orientation,
                                              n, track, targetSlot, spread, ownerId, missile, warhead, fx_, targets_,
                                              team, damage);
        break;
    }
    case ProjectileKind_Bomb:
        made = std::make_unique<BasicBomb>(playData_, scene_, sounds_, damage_, position, addedSpeed, orientation, n,
                                           track, targetSlot, spread, fx_, ownerId, definition, warhead, targets_,
                                           team, damage);
        break;
    case ProjectileKind_Dispenser:
        made = std::make_unique<Dispenser>(playData_, scene_, sounds_, damage_, position, addedSpeed, orientation, n,
                                           track, targetSlot, spread, fx_, ownerId, definition, warhead, targets_,
                                           team, damage, dispenserVector);
        break;
    default:
        return;
    }
    // This is set before the projectile goes into a slot, so its first tick already sees the
    // barrel root.
    if (barrelRoot)
        made->setBarrelRoot(*barrelRoot);
    // n becomes both the slot and the serial that was passed to the constructor.
    slots_[n].projectile = std::move(made);
    slots_[n].free = 0;
    // Bullets count as bullets fired, and every other type that was built counts as a missile
    // fired.
    if (statistics_) {
        if (projectileType == ProjectileKind_Bullet)
            ++statistics_->bulletsFired;
        else
            ++statistics_->missilesFired;
    }
}

float ProjectileManager::timeFactorFor(const Projectile& projectile) const
{
    // A projectile without a node is never slowed. Otherwise the owner key is cast to int32 and
    // compared with the bubble's opener.
    if (!projectile.getNode())
        return 1.0f;
    return slowTimeFactor(playData_, static_cast<int32_t>(projectile.getRecord()->ownerId),
                          projectile.getNode()->_getDerivedPosition());
}

void ProjectileManager::update(float dt)
{
    // Every shot moves: their node updates all of them without each asking.
    if (fx_)
        fx_->particleStock().updateAllMovers();
    for (ProjectileSlot& slot : slots_) {
        if (slot.free)
            continue;
        Projectile& projectile = *slot.projectile;
        // timeFactor_ keeps the factor of the last live projectile ticked. With no live
        // projectiles it keeps the value from an earlier tick.
        timeFactor_ = timeFactorFor(projectile);
        bool hitReport = false;
        int type = 0;
        // A factor of 0.25 turns dt 0.016 into 0.004 seconds for this projectile.
        const bool alive = projectile.update(dt * timeFactor_, hitReport, type);
        // hits_ counts every reported hit whose record has countedHit set. The statistics split it
        // between bullets and the rocket-to-dispenser types, and a type outside both is left out.
        if (hitReport && projectile.getRecord()->countedHit) {
            ++hits_;
            if (statistics_) {
                if (type == ProjectileKind_Bullet)
                    ++statistics_->bulletHits;
                else if (type >= int(ProjectileKind_Rocket) && type <= int(ProjectileKind_Dispenser))
                    ++statistics_->missileHits;
            }
        }
        if (!alive) {
            // The projectile is destroyed inside the loop, and its slot can be reused by the next
            // spawn.
            slot.projectile.reset();
            slot.free = 1;
        }
    }
}

void ProjectileManager::pauseAll()
{
    for (ProjectileSlot& slot : slots_)
        if (!slot.free)
            slot.projectile->pauseSounds();
}

void ProjectileManager::resumeAll()
{
    for (ProjectileSlot& slot : slots_)
        if (!slot.free)
            slot.projectile->resumeSounds();
}

void ProjectileManager::destroyAll()
{
    // Every slot becomes free, but the vector keeps its size.
    for (ProjectileSlot& slot : slots_) {
        slot.projectile.reset();
        slot.free = 1;
    }
}

Projectile* ProjectileManager::projectileInSlot(uint32_t slot) const
{
    // An index past the end gives null rather than reading outside the vector.
    return slot < slots_.size() ? slots_[slot].projectile.get() : nullptr;
}

uint32_t ProjectileManager::liveCount() const
{
    uint32_t n = 0;
    for (const ProjectileSlot& slot : slots_)
        n += slot.free ? 0 : 1;
    return n;
}
