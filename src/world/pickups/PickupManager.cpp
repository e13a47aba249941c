/*
 * Keeps pickups in a vector of slots, and a pickup's slot index doubles as its id. spawn takes the
 * lowest free slot (growing the vector when none is free) and chooses the Pickup subclass from the
 * definition's type code. update runs each live pickup with dt scaled by the slow-time bubble.
 * When a pickup's update returns false, hasExpired tells expiry from collection; a collected
 * pickup plays the pick sound, both cases report to GamePlayData, and the slot is freed. The
 * report methods forward events only for definitions on a spawn list.
 */
#include "world/pickups/PickupManager.h"

#include "audio/Sound.h"
#include "core/GamePlayData.h"
#include "core/GlobalSounds.h"
#include "definitions/PickupParams.h"
#include "definitions/PickupParamsLibrary.h"

#include <OgreSceneNode.h>

namespace {
// Values of spawnListKind that are reported; any other kind is ignored by the report methods.
constexpr uint32_t kIntervalList = 1;
constexpr uint32_t kTimeList = 2;
}  // namespace

PickupManager::PickupManager(Ogre::SceneManager* scene, GamePlayData* playData, DamageRegistry* damage,
                             TargetRegistry* targets, GameObjectLookup objects, GlobalSounds* sounds)
    : sounds_(sounds), library_(std::make_unique<PickupParamsLibrary>()), slots_(kInitialSlots)
{
    context_.playData = playData;
    context_.scene = scene;
    context_.damage = damage;
    context_.objects = std::move(objects);
    context_.targets = targets;
}

PickupManager::~PickupManager()
{
    // Pickups destroy their scene nodes through the context's scene manager, so they go before
    // anything else here.
    slots_.clear();
    library_.reset();
}

void PickupManager::growSlots()
{
    const size_t n = slots_.size();
    // The vector grows by half plus one: 50 slots become 76, and an empty vector becomes 1, so
    // growth always adds a slot.
    slots_.resize(n + n / 2 + 1);
}

uint32_t PickupManager::findFreeSlot()
{
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].free)
            return static_cast<uint32_t>(i);
    // The first slot added by the growth is free, because a default PickupSlot is free.
    const auto first = static_cast<uint32_t>(slots_.size());
    growSlots();
    return first;
}

Pickup* PickupManager::spawn(PickupParams* definition, const Ogre::Vector3& position)
{
    if (!definition)
        return nullptr;
    // The spawn is reported before the slot is chosen and the pickup is built.
    reportSpawn(*definition);
    const uint32_t n = findFreeSlot();
    std::unique_ptr<Pickup> made;
    switch (definition->getTypeCode()) {
    case PickWeapParams::kTypeCode:
        made = std::make_unique<WeaponPickup>(context_, definition, n, position);
        break;
    case HealthPickupParams::kTypeCode:
        made = std::make_unique<HeathPickup>(context_, definition, n, position);
        break;
    case GoEffPickupParams::kTypeCode:
        made = std::make_unique<GoEffPickup>(context_, definition, n, position);
        break;
    default:
        made = std::make_unique<Pickup>(context_, definition, n, position);
        break;
    }
    slots_[n].pickup = std::move(made);
    // The slot is marked taken only after the pickup is stored, so update never sees a taken slot
    // without a pickup.
    slots_[n].free = 0;
    ++spawned_;
    return slots_[n].pickup.get();
}

float PickupManager::timeFactorFor(const Pickup& pickup) const
{
    if (!context_.playData)
        return 1.0f;
    const SlowTimeBubble& bubble = context_.playData->bubble;
    // The bubble is tested against the root node's world position, and only a covered pickup is
    // slowed.
    return bubble.covers(pickup.getRootNode()->_getDerivedPosition()) ? bubble.timeFactor : 1.0f;
}

void PickupManager::update(float dt)
{
    for (PickupSlot& slot : slots_) {
        if (slot.free)
            continue;
        Pickup& pickup = *slot.pickup;
        const PickupParams& def = *pickup.getParams();
        // timeFactor_ is overwritten for each pickup, so afterwards it holds the factor of the
        // last live slot.
        timeFactor_ = timeFactorFor(pickup);
        // Live time is reported with the scaled dt before update, so the tick on which a pickup
        // ends is counted too.
        reportLive(def, dt * timeFactor_);
        if (pickup.update(dt * timeFactor_))
            continue;
        const bool collected = !pickup.hasExpired();
        if (collected)
            playPickSound();
        reportEnd(def, collected);
        // reset runs the pickup's destructor, which removes its nodes and entity, and the slot can
        // then be reused by a later spawn.
        slot.pickup.reset();
        slot.free = 1;
    }
}

void PickupManager::hideAll()
{
    for (PickupSlot& slot : slots_)
        if (!slot.free)
            slot.pickup->getRootNode()->setVisible(false, true);
}

Pickup* PickupManager::pickupInSlot(uint32_t slot) const
{
    return slot < slots_.size() ? slots_[slot].pickup.get() : nullptr;
}

uint32_t PickupManager::liveCount() const
{
    uint32_t n = 0;
    for (const PickupSlot& slot : slots_)
        n += slot.free ? 0 : 1;
    return n;
}

void PickupManager::reportSpawn(const PickupParams& def)
{
    GamePlayData* d = context_.playData;
    // A spawnListPosition of 0 means the definition is on no list. Lists are indexed from zero, so
    // position 3 is reported as index 2.
    if (!d || def.spawnListPosition == 0)
        return;
    if (def.spawnListKind == kIntervalList)
        d->onIntervalPickupSpawn(def.spawnListPosition - 1);
    else if (def.spawnListKind == kTimeList)
        d->onTimePickupSpawn(def.spawnListPosition - 1);
}

void PickupManager::reportLive(const PickupParams& def, float dt)
{
    GamePlayData* d = context_.playData;
    if (!d || def.spawnListPosition == 0)
        return;
    if (def.spawnListKind == kIntervalList)
        d->onIntervalPickupLive(def.spawnListPosition - 1, dt);
    else if (def.spawnListKind == kTimeList)
        d->onTimePickupLive(def.spawnListPosition - 1, dt);
}

void PickupManager::reportEnd(const PickupParams& def, bool collected)
{
    GamePlayData* d = context_.playData;
    if (!d || def.spawnListPosition == 0)
        return;
    const uint32_t type = def.spawnListPosition - 1;
    if (def.spawnListKind == kIntervalList) {
        if (collected)
            d->onIntervalPickupPick(type);
        else
            d->onIntervalPickupLeave(type);
    } else if (def.spawnListKind == kTimeList) {
        if (collected)
            d->onTimePickupPick(type);
        else
            d->onTimePickupLeave(type);
    }
}

void PickupManager::playPickSound()
{
    audio::Sound* sound = sounds_ ? sounds_->pickStinger() : nullptr;
    if (!sound)
        return;
    // Stopping first makes a pick that comes while the stinger is still playing start it again
    // from the beginning.
    sound->stop();
    sound->play();
}
