/*
 * Runs the pool's items. Spawning puts an effect or reactor into the lowest free slot of its
 * vector, with the class picked from the definition's type code. Items then advance through a
 * Schedule: awake slots sit in a list, and sleeping ones sit in a heap ordered by wake time and
 * then by slot. An item whose update returns false is destroyed in that pass, and its slot goes
 * back to the free heap. The stock is created before the slot vectors and reset after them, so
 * items always have it to hand their systems back to.
 */
#include "world/effects/FxPool.h"

#include "definitions/FxParamsLibrary.h"
#include "world/effects/BaseFx.h"
#include "world/effects/BasicReactor.h"
#include "world/effects/MultiFX.h"
#include "world/effects/MultiReactor.h"
#include "world/effects/ParticleStock.h"
#include "world/effects/VariableReactor.h"
#include "world/effects/VirtualFX.h"
#include "world/effects/VirtualReactor.h"

#include <OgreLogManager.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// A free slot holds null, so the live items are the non-null entries.
template <class T>
size_t countLive(const std::vector<std::unique_ptr<T>>& slots)
{
    size_t n = 0;
    for (const auto& item : slots)
        n += item ? 1 : 0;
    return n;
}

// The particle templates of one effect or reactor definition, once for each system it makes.
template <class Single, class Multi, class Params>
std::vector<std::string> particleNamesOf(const Params* params)
{
    // A single-system definition yields its one template and a multi one yields each entry's.
    // Duplicates are kept so fillStock can count how often one item uses a template. Any other
    // kind yields no names.
    if (const auto* single = dynamic_cast<const Single*>(params))
        return {single->ParticleName};
    std::vector<std::string> names;
    if (const auto* multi = dynamic_cast<const Multi*>(params))
        for (const FxParticleEntry& e : multi->particles)
            names.push_back(e.ParticleName);
    return names;
}

}  // namespace

// The lowest free slot, growing the slots to n + n/2 + 1 when every one is in use. The free
// slots are kept in a heap: a crowded play holds thousands and spawns many items a tick.
template <class T>
size_t FxPool::freeSlot(std::vector<std::unique_ptr<T>>& slots, FreeSlots& free)
{
    // With all 50 slots used, the vector grows to 50 + 25 + 1 = 76, slot 50 is returned and 51 to
    // 75 go on the free heap. From an empty vector, the size becomes 1 and slot 0 is returned.
    if (free.empty()) {
        const size_t n = slots.size();
        slots.resize(n + n / 2 + 1);
        for (size_t i = n + 1; i < slots.size(); ++i)
            free.push(i);
        return n;
    }
    // The heap is min-ordered, so the lowest free index is reused first.
    const size_t slot = free.top();
    free.pop();
    return slot;
}

FxPool::FxPool(Ogre::SceneManager* scene, FxParamsLibrary* library, audio::SoundManager* sounds,
               RandomGenerator* random, const std::string& name)
    : scene_(scene), library_(library), sounds_(sounds), random_(random), name_(name),
      stock_(std::make_unique<fx::ParticleStock>(scene)), effects_(kInitialSlots),
      reactors_(kInitialSlots)
{
    // Every initial slot starts free in both heaps.
    for (size_t i = 0; i < kInitialSlots; ++i) {
        freeEffects_.push(i);
        freeReactors_.push(i);
    }
}

FxPool::~FxPool()
{
    // Items are reset while stock_ still exists, because their destructors hand their particle
    // systems back to it.
    for (auto& effect : effects_)
        effect.reset();
    effects_.clear();
    for (auto& reactor : reactors_)
        reactor.reset();
    reactors_.clear();
    // The stock goes last, destroying the spare systems and nodes it still holds.
    stock_.reset();
}

void FxPool::spawnEffect(const EffectsParams* params, const Ogre::Vector3& position, const Ogre::Vector3& direction)
{
    if (!params)
        return;
    // freeSlot may grow effects_, so the slot is taken before the item is built.
    const size_t slot = freeSlot(effects_, freeEffects_);
    const int index = static_cast<int>(slot);
    // A slot whose item could not be made stays free.
    try {
        // Base and multi definitions get their own classes and share the stock. Every other type
        // code becomes a VirtualFX, which is given no stock.
        switch (params->getTypeCode()) {
        case BaseEffectsParams::kTypeCode:
            effects_[slot] =
                std::make_unique<BaseFx>(scene_, params, sounds_, random_, position, index, direction, name_,
                                         stock_.get());
            break;
        case MultiEffectsParams::kTypeCode:
            effects_[slot] =
                std::make_unique<MultiFX>(scene_, params, sounds_, random_, position, index, direction, name_,
                                          stock_.get());
            break;
        default:
            effects_[slot] =
                std::make_unique<VirtualFX>(scene_, params, sounds_, random_, position, index, direction, name_);
            break;
        }
    } catch (...) {
        // On a throw the slot, still null, goes back on the free heap before the exception moves
        // on. Any growth of effects_ stays.
        freeEffects_.push(slot);
        throw;
    }
    // A new effect starts awake, so its first update gets that tick's dt.
    effectSchedule_.add(slot);
}

size_t FxPool::fillStock(size_t itemsAtOnce)
{
    // Without a library there are no definitions to count, and the stock's current spares are
    // reported.
    if (!library_)
        return stock_->spareCount();
    // The most systems of each template one item takes.
    std::map<std::string, size_t> perItem;
    // Counts the names of one definition, skipping blanks. Per template, the pool keeps the
    // maximum over definitions, not the sum: one item using 'a' twice and another using it once
    // give perItem['a'] = 2.
    const auto count = [&](const std::vector<std::string>& names) {
        std::map<std::string, size_t> here;
        for (const std::string& name : names)
            if (!name.empty())
                ++here[name];
        for (const auto& [name, n] : here)
            perItem[name] = std::max(perItem[name], n);
    };
    for (size_t i = 0; i < library_->effectSlotCount(); ++i)
        count(particleNamesOf<BaseEffectsParams, MultiEffectsParams>(library_->effectInSlot(i)));
    for (size_t i = 0; i < library_->reactorSlotCount(); ++i)
        count(particleNamesOf<BasicReactorParams, MultiReactorParams>(library_->reactorInSlot(i)));
    // With itemsAtOnce = 1000 the ceiling of 512 applies, so a template used twice per item asks
    // for 1024 spares. fill then caps that again at its own per-template limit.
    const size_t items = std::min(itemsAtOnce, kMostFilledAtOnce);
    for (const auto& [name, n] : perItem)
        stock_->fill(name, n * items);
    return stock_->spareCount();
}

VirtualReactor* FxPool::spawnReactor(Ogre::SceneNode* parent, const std::string& reactorDefinitionName)
{
    // An unknown name or a missing library gives null params, and createReactor returns null for
    // them.
    const VirtualReactorParams* params = library_ ? library_->getReactorParams(reactorDefinitionName) : nullptr;
    return createReactor(params, parent);
}

VirtualReactor* FxPool::createReactor(const VirtualReactorParams* params, Ogre::SceneNode* parent)
{
    if (!params)
        return nullptr;
    // Without a node to hang under, nothing is made and no slot is taken.
    if (!parent) {
        Ogre::LogManager::getSingleton().logMessage("Reactor " + params->getName() + ": no node to attach to");
        return nullptr;
    }
    const uint32_t type = params->getTypeCode();
    // Codes above the multi reactor's are refused before a slot is taken. Any code the switch does
    // not match becomes a MultiReactor.
    if (type > MultiReactorParams::kTypeCode)
        return nullptr;
    const size_t slot = freeSlot(reactors_, freeReactors_);
    const int index = static_cast<int>(slot);
    // Built in a local and moved into the slot only once complete, so a throwing constructor
    // leaves the slot null.
    std::unique_ptr<VirtualReactor> reactor;
    try {
        switch (type) {
        case VirtualReactorParams::kTypeCode:
            reactor = std::make_unique<VirtualReactor>(parent, params, scene_, sounds_, random_, index, name_);
            break;
        case BasicReactorParams::kTypeCode:
            reactor = std::make_unique<BasicReactor>(parent, params, scene_, sounds_, random_, index, name_,
                                                      stock_.get());
            break;
        case VariableReactorParams::kTypeCode:
            reactor = std::make_unique<VariableReactor>(parent, params, scene_, sounds_, random_, index, name_,
                                                         stock_.get());
            break;
        default:
            reactor = std::make_unique<MultiReactor>(parent, params, scene_, sounds_, random_, index, name_,
                                                      stock_.get());
            break;
        }
    } catch (...) {
        freeReactors_.push(slot);
        throw;
    }
    reactors_[slot] = std::move(reactor);
    // Registered awake, so the first update comes on the next tick with a full dt.
    reactorSchedule_.add(slot);
    // The pool keeps ownership. The pointer dangles once an update reports the reactor finished
    // and its slot is reset.
    return reactors_[slot].get();
}

void FxPool::Schedule::add(size_t slot)
{
    // asleepSince grows only as far as the highest slot seen. A reused slot's old mark is cleared
    // to -1, so its first step is the tick's dt.
    if (asleepSince.size() <= slot)
        asleepSince.resize(slot + 1, -1.0);
    asleepSince[slot] = -1.0;
    awake.push_back(slot);
}

template <class T>
void FxPool::advance(std::vector<std::unique_ptr<T>>& slots, Schedule& schedule, FreeSlots& free, float dt)
{
    // A sleeper wakes a hair early rather than late: the clock's sum of ticks may round either
    // way, and an early update only counts down.
    constexpr double kEarly = 1e-6;
    std::vector<size_t>& due = schedule.due;
    // The awake list is swapped into due and emptied. Items that stay awake are pushed back onto
    // it during the loop.
    due.swap(schedule.awake);
    schedule.awake.clear();
    // Every sleeper whose wake time has come joins due. Equal times pop in slot order because of
    // Wake's ordering.
    while (!schedule.asleep.empty() && schedule.asleep.top().at <= clock_) {
        due.push_back(schedule.asleep.top().slot);
        schedule.asleep.pop();
    }
    // Sorting merges the awake and the woken items into a single pass in slot order.
    std::sort(due.begin(), due.end());
    for (size_t slot : due) {
        T* item = slots[slot].get();
        if (!item)
            continue;
        const double since = schedule.asleepSince[slot];
        // An awake item gets the tick's dt, and a woken one gets all the clock time since it fell
        // asleep. Asleep at clock 10.0 with quietTime 2.5, its wake mark is 12.499999; at clock
        // 12.5 it is due and steps by 2.5.
        const float step = since < 0.0 ? dt : static_cast<float>(clock_ - since);
        // False means finished: the item is destroyed and its slot is freed within this same pass.
        if (!item->update(step)) {
            slots[slot].reset();
            free.push(slot);
            continue;
        }
        // quietTime is read after the update, so it reflects the item's new state. A positive
        // value puts the item to sleep for that long. Zero or less keeps it on the awake list.
        const float quiet = item->quietTime();
        if (quiet > 0.0f) {
            schedule.asleepSince[slot] = clock_;
            schedule.asleep.push({clock_ + quiet - kEarly, slot});
        } else {
            schedule.asleepSince[slot] = -1.0;
            schedule.awake.push_back(slot);
        }
    }
    due.clear();
}

void FxPool::update(float dt)
{
    // A tick of no time, or a broken one, moves no sleeper on.
    if (std::isfinite(dt) && dt > 0.0f)
        clock_ += dt;
    advance(reactors_, reactorSchedule_, freeReactors_, dt);
    advance(effects_, effectSchedule_, freeEffects_, dt);
}

void FxPool::pauseAll()
{
    // Pause and resume only reach the live items. The clock and the schedule are left as they are.
    for (auto& effect : effects_)
        if (effect)
            effect->pause();
    for (auto& reactor : reactors_)
        if (reactor)
            reactor->pause();
}

void FxPool::resumeAll()
{
    for (auto& effect : effects_)
        if (effect)
            effect->resume();
    for (auto& reactor : reactors_)
        if (reactor)
            reactor->resume();
}

// An index past the end gives null rather than failing.
VirtualFX* FxPool::effectInSlot(size_t slot) const { return slot < effects_.size() ? effects_[slot].get() : nullptr; }

VirtualReactor* FxPool::reactorInSlot(size_t slot) const
{
    return slot < reactors_.size() ? reactors_[slot].get() : nullptr;
}

size_t FxPool::liveEffectCount() const { return countLive(effects_); }

size_t FxPool::liveReactorCount() const { return countLive(reactors_); }
