/*
 * Manages the AI of one play. A BehaviourPool holds one behaviour object per AI kind, and the
 * manager keeps a growable array of AIEntry records, each linking a controlled GameObject to a
 * borrowed behaviour and its own AIdata. The constructor fills the pool once, in kind order.
 * addObject and removeObject take and release entries, and updateAll passes every used entry to
 * its behaviour. Freed entries are reused before the array grows.
 */
#include "world/ai/AIManager.h"

#include "world/ai/AIbeheiv_Ovni.h"
#include "world/ai/AIbeheiviour.h"
#include "world/ai/AIdata.h"
#include "world/objects/GameObject.h"
#include "world/objects/GameObjectData.h"

BehaviourPool::BehaviourPool(DificultyData* difficulty_, DamageRegistry* damage_, TargetRegistry* targets_,
                             RandomGenerator* rng_)
    : difficulty(difficulty_), damage(damage_), targets(targets_), rng(rng_), slots_(kKinds)
{
}

BehaviourPool::~BehaviourPool()
{
    // The borrowed pointer is cleared along with the owner, so slot 4's shared pointer never
    // outlives slot 1's object, which that owner deletes once.
    for (Slot& s : slots_) {
        s.behaviour = nullptr;
        s.owned.reset();
    }
    slots_.clear();
}

uint32_t BehaviourPool::findFreeSlot()
{
    for (uint32_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].free)
            return i;
    // Only reached when every slot is taken; a slot added this way lies beyond kKinds, and
    // getBehaviour never returns it.
    return growSlots();
}

uint32_t BehaviourPool::growSlots()
{
    slots_.emplace_back();
    return static_cast<uint32_t>(slots_.size() - 1);
}

AIbeheiviour* BehaviourPool::getBehaviour(uint32_t kind) const
{
    // Both bounds are checked, so kind 15 or any larger kind gets null even if the slot array has
    // grown.
    return kind < kKinds && kind < slots_.size() ? slots_[kind].behaviour : nullptr;
}

AIManager::AIManager(DamageRegistry* damage, TargetRegistry* targets, RandomGenerator* rng, DificultyData* difficulty,
                     GS_PlayOnly* playContext)
    : damage_(damage), targets_(targets), rng_(rng), difficulty_(difficulty), playContext_(playContext), entries_(1)
{
    pool_ = std::make_unique<BehaviourPool>(difficulty_, damage_, targets_, rng_);
    // Kinds are made in ascending order, and each takes the first free slot, so kind k lands in
    // slot k (kind 0 in slot 0, kind 4 in slot 4); getBehaviour relies on this.
    for (int kind = 0; kind < static_cast<int>(BehaviourPool::kKinds); ++kind)
        makeBehaviour(kind);
}

AIManager::~AIManager()
{
    for (AIEntry& e : entries_)
        if (!e.free)
            clearEntry(e);
    entries_.clear();
    pool_.reset();
}

void AIManager::makeBehaviour(int kind)
{
    BehaviourPool& pool = *pool_;
    BehaviourPool::Slot& slot = pool.slot(pool.findFreeSlot());
    DificultyData* d = pool.difficulty;
    DamageRegistry* dr = pool.damage;
    TargetRegistry* tr = pool.targets;
    RandomGenerator* r = pool.rng;
    std::unique_ptr<AIbeheiviour> made;
    switch (kind) {
    case 1:
        made = std::make_unique<AIbeheiv_AirObj>(d, dr, tr, r);
        break;
    case 4:
        // The plain object's behaviour serves kind 4 as well: one object for both kinds.
        slot.behaviour = dynamic_cast<AIbeheiv_AirObj*>(pool.getBehaviour(1));
        if (!slot.behaviour)
            made = std::make_unique<AIbeheiv_AirObj>(d, dr, tr, r);
        break;
    case 2:
        made = std::make_unique<AIbeheiv_GrndObj>(d, dr, tr, r);
        break;
    case 3:
        made = std::make_unique<AIbeheiv_GrndVeh>(d, dr, tr, r);
        break;
    case 5:
        made = std::make_unique<AIbeheiv_Ovni>(d, dr, tr, r);
        break;
    default:
        made = std::make_unique<AIbeheiviour>(d, dr, tr, r);
        break;
    }
    if (made) {
        slot.behaviour = made.get();
        slot.owned = std::move(made);
    }
    // Set even when the slot borrows, so the next findFreeSlot moves on to the following index.
    slot.free = 0;
}

uint32_t AIManager::findFreeEntry()
{
    for (uint32_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].free)
            return i;
    return growEntries();
}

uint32_t AIManager::growEntries()
{
    entries_.emplace_back();
    return static_cast<uint32_t>(entries_.size() - 1);
}

bool AIManager::addObject(GameObject* obj)
{
    if (!obj || !obj->getData())
        return false;
    const uint32_t kind = obj->getData()->behaviourKind;
    AIbeheiviour* behaviour = pool_->getBehaviour(kind);
    if (!behaviour)
        return false;
    // Reuses the lowest released entry first; for example, after entry 0 is cleared, the next
    // object takes index 0 again.
    AIEntry& e = entries_[findFreeEntry()];
    e.object = obj;
    e.active = 1;
    e.free = 0;
    e.behaviour = behaviour;
    e.data = std::make_unique<AIdata>(difficulty_, playContext_, rng_, kind);
    e.data->state = 0;
    return true;
}

void AIManager::removeObject(int objectId)
{
    // The whole array is scanned, so duplicate registrations of one id are all released; free
    // entries are skipped first because their object is null.
    for (AIEntry& e : entries_)
        if (!e.free && e.object && e.object->getData() &&
            e.object->getData()->objectId == static_cast<uint32_t>(objectId))
            clearEntry(e);
}

void AIManager::updateAll(const float& dt)
{
    for (uint32_t i = 0; i < entries_.size(); ++i) {
        AIEntry& e = entries_[i];
        if (!e.free && e.behaviour)
            e.behaviour->update(dt, e.object, e.data.get());
    }
}

AIdata* AIManager::findData(const GameObject* obj) const
{
    // Linear scan; it returns the first used entry with that exact object pointer.
    for (const AIEntry& e : entries_)
        if (!e.free && e.object == obj)
            return e.data.get();
    return nullptr;
}

void AIManager::clearEntry(AIEntry& entry)
{
    entry.object = nullptr;
    entry.active = 0;
    entry.free = 1;
    // Destroys the record, so any AIdata pointer obtained from findData for this entry is no
    // longer valid.
    entry.data.reset();
    entry.behaviour = nullptr;
}
