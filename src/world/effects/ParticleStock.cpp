/*
 * Keeps spare particle systems by template, so an item can reuse a finished system instead of
 * copying the template again, and also keeps spare root and mover nodes. The first system made of
 * a template fixes its shelf's snapshot of the system's and emitters' starting state, and whether
 * the template can be reused. take() restores that snapshot onto a spare. giveBack() clears and
 * detaches a system and keeps it switched off until the next take. spareNames_ maps the names that
 * spares hold, and madeFrom_ maps every system the stock made to its shelf, so a spare can be
 * found by name, destroyed when its name is wanted, and shelved in the right place.
 */
#include "world/effects/ParticleStock.h"

#include "core/EngineRandom.h"
#include "world/effects/FxParticles.h"

#include <OgreController.h>
#include <OgreParticleEmitter.h>
#include <OgreParticleSystem.h>
#include <OgreParticleSystemManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>

namespace fx {

namespace {

// The engine keeps an emitter's running counters and a system's grown bounds in protected
// fields with no setter; these reach them through pointers to members, which a derived class
// may form.
struct EmitterFields : Ogre::ParticleEmitter {
    // Captures the emitter's aim, rate, speeds, lives, colours and running timers (duration,
    // repeat delay, emission remainder), so that restoring a spare returns all of them to a fresh
    // copy's values.
    static ParticleStock::EmitterStart read(const Ogre::ParticleEmitter& e)
    {
        ParticleStock::EmitterStart s;
        // mPosition is a public field the emitter inherits from the engine's Particle, so it is
        // read directly.
        s.position = e.mPosition;
        s.direction = e.*(&EmitterFields::mDirection);
        s.up = e.*(&EmitterFields::mUp);
        s.useDirectionReference = e.*(&EmitterFields::mUseDirPositionRef);
        s.directionReference = e.*(&EmitterFields::mDirPositionRef);
        // The angle is kept as a float in radians and turned back into a Radian by write.
        s.angle = (e.*(&EmitterFields::mAngle)).valueRadians();
        s.rate = e.*(&EmitterFields::mEmissionRate);
        s.minSpeed = e.*(&EmitterFields::mMinSpeed);
        s.maxSpeed = e.*(&EmitterFields::mMaxSpeed);
        s.minLife = e.*(&EmitterFields::mMinTTL);
        s.maxLife = e.*(&EmitterFields::mMaxTTL);
        s.colourStart = e.*(&EmitterFields::mColourRangeStart);
        s.colourEnd = e.*(&EmitterFields::mColourRangeEnd);
        s.enabled = e.*(&EmitterFields::mEnabled);
        s.startTime = e.*(&EmitterFields::mStartTime);
        s.minDuration = e.*(&EmitterFields::mDurationMin);
        s.maxDuration = e.*(&EmitterFields::mDurationMax);
        s.durationLeft = e.*(&EmitterFields::mDurationRemain);
        s.minRepeatDelay = e.*(&EmitterFields::mRepeatDelayMin);
        s.maxRepeatDelay = e.*(&EmitterFields::mRepeatDelayMax);
        s.repeatDelayLeft = e.*(&EmitterFields::mRepeatDelayRemain);
        s.remainder = e.*(&EmitterFields::mRemainder);
        return s;
    }
    static void write(Ogre::ParticleEmitter& e, const ParticleStock::EmitterStart& s)
    {
        // Writes every field that read took, so a read followed by a write leaves the emitter
        // unchanged.
        e.mPosition = s.position;
        e.*(&EmitterFields::mDirection) = s.direction;
        e.*(&EmitterFields::mUp) = s.up;
        e.*(&EmitterFields::mUseDirPositionRef) = s.useDirectionReference;
        e.*(&EmitterFields::mDirPositionRef) = s.directionReference;
        e.*(&EmitterFields::mAngle) = Ogre::Radian(s.angle);
        e.*(&EmitterFields::mEmissionRate) = s.rate;
        e.*(&EmitterFields::mMinSpeed) = s.minSpeed;
        e.*(&EmitterFields::mMaxSpeed) = s.maxSpeed;
        e.*(&EmitterFields::mMinTTL) = s.minLife;
        e.*(&EmitterFields::mMaxTTL) = s.maxLife;
        e.*(&EmitterFields::mColourRangeStart) = s.colourStart;
        e.*(&EmitterFields::mColourRangeEnd) = s.colourEnd;
        e.*(&EmitterFields::mEnabled) = s.enabled;
        e.*(&EmitterFields::mStartTime) = s.startTime;
        e.*(&EmitterFields::mDurationMin) = s.minDuration;
        e.*(&EmitterFields::mDurationMax) = s.maxDuration;
        e.*(&EmitterFields::mDurationRemain) = s.durationLeft;
        e.*(&EmitterFields::mRepeatDelayMin) = s.minRepeatDelay;
        e.*(&EmitterFields::mRepeatDelayMax) = s.maxRepeatDelay;
        e.*(&EmitterFields::mRepeatDelayRemain) = s.repeatDelayLeft;
        e.*(&EmitterFields::mRemainder) = s.remainder;
    }
};

struct SystemFields : Ogre::ParticleSystem {
    static void read(const Ogre::ParticleSystem& p, ParticleStock::SystemStart& s)
    {
        // Bounds and radius are reset as well, so a restored spare does not keep the bounds a past
        // blast grew; speed factor and the emitting flag go with them.
        s.bounds = p.*(&SystemFields::mAABB);
        s.boundingRadius = p.*(&SystemFields::mBoundingRadius);
        s.boundsAutoUpdate = p.*(&SystemFields::mBoundsAutoUpdate);
        s.boundsUpdateTime = p.*(&SystemFields::mBoundsUpdateTime);
        s.speedFactor = p.*(&SystemFields::mSpeedFactor);
        s.emitting = p.*(&SystemFields::mIsEmitting);
    }
    static void write(Ogre::ParticleSystem& p, const ParticleStock::SystemStart& s)
    {
        p.*(&SystemFields::mAABB) = s.bounds;
        p.*(&SystemFields::mBoundingRadius) = s.boundingRadius;
        p.*(&SystemFields::mBoundsAutoUpdate) = s.boundsAutoUpdate;
        p.*(&SystemFields::mBoundsUpdateTime) = s.boundsUpdateTime;
        p.*(&SystemFields::mSpeedFactor) = s.speedFactor;
        p.*(&SystemFields::mIsEmitting) = s.emitting;
    }
    // The controller that advances the system each frame.
    static Ogre::Controller<Ogre::Real>*& clock(Ogre::ParticleSystem& p) { return p.*(&SystemFields::mTimeController); }
    // What attaching sets when it makes that controller: seen this frame, so it updates at once.
    static void seenNow(Ogre::ParticleSystem& p)
    {
        p.*(&SystemFields::mTimeSinceLastVisible) = 0;
        // The next frame's number is used so that the mark holds for the frame about to be
        // rendered.
        p.*(&SystemFields::mLastVisibleFrame) = Ogre::Root::getSingleton().getNextFrameNumber();
    }
};

// A copy whose making draws random numbers, or that makes emitters of its own, cannot be
// stood in for by a spare.
bool reusable(const Ogre::ParticleSystem& system)
{
    // A system with no emitters passes. Equal min and max values mean nothing is drawn when the
    // template is copied.
    for (unsigned short i = 0; i < system.getNumEmitters(); ++i) {
        const Ogre::ParticleEmitter* e = system.getEmitter(i);
        if (e->getMinDuration() != e->getMaxDuration() || e->getMinRepeatDelay() != e->getMaxRepeatDelay() ||
            !e->getEmittedEmitter().empty() || e->isEmitted())
            return false;
    }
    return true;
}

}  // namespace

bool ParticleStock::EmitterStart::operator==(const EmitterStart& o) const
{
    // Every snapshot field is compared, floats exactly.
    return position == o.position && direction == o.direction && up == o.up &&
           directionReference == o.directionReference && useDirectionReference == o.useDirectionReference &&
           angle == o.angle && rate == o.rate && minSpeed == o.minSpeed && maxSpeed == o.maxSpeed &&
           minLife == o.minLife && maxLife == o.maxLife && colourStart == o.colourStart &&
           colourEnd == o.colourEnd && enabled == o.enabled && startTime == o.startTime &&
           minDuration == o.minDuration && maxDuration == o.maxDuration && durationLeft == o.durationLeft &&
           minRepeatDelay == o.minRepeatDelay && maxRepeatDelay == o.maxRepeatDelay &&
           repeatDelayLeft == o.repeatDelayLeft && remainder == o.remainder;
}

bool ParticleStock::SystemStart::operator==(const SystemStart& o) const
{
    // The emitter snapshots are compared too, by count and in order.
    return bounds == o.bounds && boundingRadius == o.boundingRadius && boundsAutoUpdate == o.boundsAutoUpdate &&
           boundsUpdateTime == o.boundsUpdateTime && speedFactor == o.speedFactor && emitting == o.emitting &&
           emitters == o.emitters;
}

// make calls this on the first system of a template right after creating it, so the snapshot is
// the template's start.
ParticleStock::SystemStart ParticleStock::startOf(const Ogre::ParticleSystem* system)
{
    SystemStart s;
    SystemFields::read(*system, s);
    for (unsigned short i = 0; i < system->getNumEmitters(); ++i)
        s.emitters.push_back(EmitterFields::read(*system->getEmitter(i)));
    return s;
}

void ParticleStock::restore(Ogre::ParticleSystem* system, const SystemStart& start)
{
    // Emitters are written by index. Every system on a shelf comes from one template, so each has
    // the snapshot's emitter count.
    SystemFields::write(*system, start);
    for (unsigned short i = 0; i < system->getNumEmitters(); ++i)
        EmitterFields::write(*system->getEmitter(i), start.emitters[i]);
}

ParticleStock::ParticleStock(Ogre::SceneManager* scene) : scene_(scene) {}

ParticleStock::~ParticleStock()
{
    // Only spares are destroyed here; a system still out with an item is not on any shelf.
    for (auto& [name, shelf] : shelves_)
        for (Ogre::ParticleSystem* system : shelf.spares)
            destroyParticleSystem(scene_, system);
    for (Ogre::SceneNode* node : spareNodes_)
        scene_->destroySceneNode(node);
    for (Ogre::SceneNode* node : spareMovers_)
        scene_->destroySceneNode(node);
    // A mover still out belongs to its item, and the scene takes the movers' node with it.
    if (movers_ && movers_->numChildren() == 0)
        scene_->destroySceneNode(movers_);
}

Ogre::SceneNode* ParticleStock::takeRootNode()
{
    // With no spare, a new child of the scene root is made.
    if (spareNodes_.empty())
        return scene_->getRootSceneNode()->createChildSceneNode();
    Ogre::SceneNode* node = spareNodes_.back();
    spareNodes_.pop_back();
    // A reused node gets the identity transform that a new child would have.
    node->setPosition(Ogre::Vector3::ZERO);
    node->setOrientation(Ogre::Quaternion::IDENTITY);
    node->setScale(Ogre::Vector3::UNIT_SCALE);
    return node;
}

void ParticleStock::giveBackRootNode(Ogre::SceneNode* node)
{
    if (!node)
        return;
    // Only nodes as a new child starts (the pool's items never change the rest).
    if (node->getParent() != scene_->getRootSceneNode() || node->numChildren() || node->numAttachedObjects() ||
        !node->getInheritOrientation() || !node->getInheritScale() || node->getListener() ||
        node->getAutoTrackTarget()) {
        // A node that was reparented, still has children or objects, or had any of the checked
        // settings changed is destroyed rather than kept.
        node->removeAndDestroyAllChildren();
        scene_->destroySceneNode(node);
        return;
    }
    spareNodes_.push_back(node);
}

Ogre::SceneNode* ParticleStock::takeMoverNode()
{
    // The movers' parent is made on the first take and destroyed when its last mover comes back,
    // so the scene holds it only while a mover is out.
    if (!movers_)
        movers_ = scene_->getRootSceneNode()->createChildSceneNode();
    if (spareMovers_.empty())
        return movers_->createChildSceneNode();
    Ogre::SceneNode* node = spareMovers_.back();
    spareMovers_.pop_back();
    node->setPosition(Ogre::Vector3::ZERO);
    node->setOrientation(Ogre::Quaternion::IDENTITY);
    node->setScale(Ogre::Vector3::UNIT_SCALE);
    // Spare movers are detached on return, so each one is added back under the current movers node
    // here.
    movers_->addChild(node);
    return node;
}

void ParticleStock::giveBackMoverNode(Ogre::SceneNode* node)
{
    if (!node)
        return;
    if (!movers_ || node->getParent() != movers_ || node->numChildren() || node->numAttachedObjects() ||
        !node->getInheritOrientation() || !node->getInheritScale() || node->getListener() ||
        node->getAutoTrackTarget()) {
        node->removeAndDestroyAllChildren();
        scene_->destroySceneNode(node);
    } else {
        // Detached while spare, a mover neither keeps movers_ alive nor goes down with it.
        movers_->removeChild(node);
        spareMovers_.push_back(node);
    }
    // With no mover out, the scene holds nothing of the stock's.
    if (movers_ && movers_->numChildren() == 0) {
        scene_->destroySceneNode(movers_);
        movers_ = nullptr;
    }
}

void ParticleStock::updateAllMovers()
{
    // Marking the shared parent asks the engine to update it, and the movers under it, on the next
    // scene update.
    if (movers_)
        movers_->needUpdate();
}

Ogre::ParticleSystem* ParticleStock::take(const std::string& name, const std::string& templateName)
{
    auto found = shelves_.find(templateName);
    // Spares are taken only from a reusable shelf. Otherwise, or when none are left, a new system
    // is made.
    if (found != shelves_.end() && found->second.reusable && !found->second.spares.empty()) {
        std::vector<Ogre::ParticleSystem*>& spares = found->second.spares;
        // The spare that already carries the asked-for name, else the one handed back last.
        auto it = std::find_if(spares.begin(), spares.end(),
                               [&](const Ogre::ParticleSystem* s) { return s->getName() == name; });
        if (it == spares.end())
            it = spares.end() - 1;
        // A reused spare keeps its own name, which may differ from the name asked for.
        Ogre::ParticleSystem* system = *it;
        // The spare leaves the shelf and the name map before it is handed out, so make() can no
        // longer destroy it to free its name.
        spares.erase(it);
        spareNames_.erase(system->getName());
        restore(system, found->second.start);
        // The controller that giveBack switched off is switched on again, and the system counts as
        // just seen. A system with no controller is left for attaching to give it one.
        if (Ogre::Controller<Ogre::Real>* clock = SystemFields::clock(*system)) {
            clock->setEnabled(true);
            SystemFields::seenNow(*system);
        }
        ++reused_;
        return system;
    }
    return make(name, templateName);
}

size_t ParticleStock::fill(const std::string& templateName, size_t spares)
{
    auto found = shelves_.find(templateName);
    // A template not yet seen is judged on the engine's template, and a known one by its shelf's
    // flag. Either way a refusal adds no spares.
    if (found == shelves_.end()) {
        // Judged on the template itself: a copy of one that draws random numbers would draw them.
        const Ogre::ParticleSystem* pattern = Ogre::ParticleSystemManager::getSingleton().getTemplate(templateName);
        if (!pattern || !reusable(*pattern))
            return 0;
    } else if (!found->second.reusable) {
        return 0;
    }
    // The request is capped at kSparesPerTemplate. fill(name, 5) with 2 spares already on the
    // shelf makes 3 more and returns 5.
    spares = std::min(spares, kSparesPerTemplate);
    for (;;) {
        // The shelf is looked up on every round, because the first make creates it.
        found = shelves_.find(templateName);
        if (found != shelves_.end() && found->second.spares.size() >= spares)
            return found->second.spares.size();
        // A name of its own: make() would take a name from a spare that holds it.
        Ogre::ParticleSystem* system = make(templateName + "~spare" + std::to_string(++serial_), templateName);
        // If a copy fails, the number of spares already on the shelf is reported.
        if (!system)
            return spareCount(templateName);
        // make has just mapped the new system to its shelf, so at() finds it.
        Shelf& shelf = *madeFrom_.at(system);
        shelf.spares.push_back(system);
        spareNames_[system->getName()] = system;
    }
}

Ogre::ParticleSystem* ParticleStock::make(const std::string& name, const std::string& templateName)
{
    // A spare holding the name gives it up; a live system holding it keeps it.
    auto holder = spareNames_.find(name);
    // With a spare 'fx_3' on a shelf, make('fx_3') removes that spare from its shelf and destroys
    // it, freeing the name.
    if (holder != spareNames_.end()) {
        Ogre::ParticleSystem* spare = holder->second;
        Shelf* shelf = madeFrom_.at(spare);
        shelf->spares.erase(std::find(shelf->spares.begin(), shelf->spares.end(), spare));
        destroy(spare);
    }
    std::string unique = name;
    // A live system keeps its name; the new one becomes name~N with the next serial, repeated
    // until the scene has no system of that name.
    while (scene_->hasParticleSystem(unique))
        unique = name + "~" + std::to_string(++serial_);
    Ogre::ParticleSystem* system = createParticleSystem(scene_, unique, templateName);
    if (!system)
        return nullptr;
    ++made_;
    auto [it, isNew] = shelves_.try_emplace(templateName);
    Shelf& shelf = it->second;
    // Only the first system of a template sets the shelf's snapshot and its reusable flag.
    if (isNew) {
        shelf.start = startOf(system);
        shelf.reusable = reusable(*system);
    }
    madeFrom_[system] = &shelf;
    return system;
}

void ParticleStock::giveBack(Ogre::ParticleSystem* system)
{
    if (!system)
        return;
    auto made = madeFrom_.find(system);
    // A system the stock did not make is destroyed, never shelved.
    if (made == madeFrom_.end()) {
        destroyParticleSystem(scene_, system);
        return;
    }
    Shelf& shelf = *made->second;
    // A full shelf or a non-reusable template destroys the system, so no shelf grows past
    // kSparesPerTemplate.
    if (!shelf.reusable || shelf.spares.size() >= kSparesPerTemplate) {
        destroy(system);
        return;
    }
    system->clear();
    // Detached, a system destroys the controller that advances it and makes a new one when it is
    // attached again; a blast's worth each time. The spare keeps it, switched off, and the
    // system's destruction still takes it.
    Ogre::Controller<Ogre::Real>* clock = SystemFields::clock(*system);
    SystemFields::clock(*system) = nullptr;
    system->detachFromParent();
    SystemFields::clock(*system) = clock;
    // Switched off so that a shelved system is not advanced while it is out of the scene.
    if (clock)
        clock->setEnabled(false);
    shelf.spares.push_back(system);
    spareNames_[system->getName()] = system;
}

void ParticleStock::destroy(Ogre::ParticleSystem* system)
{
    // Both maps drop the system before it is destroyed, so neither keeps a pointer to it.
    spareNames_.erase(system->getName());
    madeFrom_.erase(system);
    destroyParticleSystem(scene_, system);
}

size_t ParticleStock::spareCount() const
{
    size_t n = 0;
    for (const auto& [name, shelf] : shelves_)
        n += shelf.spares.size();
    return n;
}

size_t ParticleStock::spareCount(const std::string& templateName) const
{
    auto found = shelves_.find(templateName);
    return found == shelves_.end() ? 0 : found->second.spares.size();
}

Ogre::ParticleSystem* takeParticleSystem(ParticleStock* stock, Ogre::SceneManager* scene, const std::string& name,
                                         const std::string& templateName)
{
    // A new copy draws the engine's random values as it is made: from the engine's stream for the
    // whole play, not from the stream of whichever system the engine updated last.
    EngineRandom::drawFromPlay();
    // Without a stock, every call copies the template anew.
    Ogre::ParticleSystem* system =
        stock ? stock->take(name, templateName) : createParticleSystem(scene, name, templateName);
    EngineRandom::giveOwnStream(system);
    return system;
}

void returnParticleSystem(ParticleStock* stock, Ogre::SceneManager* scene, Ogre::ParticleSystem* system)
{
    // With a stock the system may be shelved; without one it is always destroyed.
    if (stock)
        stock->giveBack(system);
    else
        destroyParticleSystem(scene, system);
}

Ogre::SceneNode* takeRootNode(ParticleStock* stock, Ogre::SceneManager* scene)
{
    // Without a stock, nodes are made and destroyed outright, and a mover hangs directly under the
    // scene root.
    return stock ? stock->takeRootNode() : scene->getRootSceneNode()->createChildSceneNode();
}

void returnRootNode(ParticleStock* stock, Ogre::SceneManager* scene, Ogre::SceneNode* node)
{
    if (stock) {
        stock->giveBackRootNode(node);
    } else if (node) {
        node->removeAndDestroyAllChildren();
        scene->destroySceneNode(node);
    }
}

Ogre::SceneNode* takeMoverNode(ParticleStock* stock, Ogre::SceneManager* scene)
{
    return stock ? stock->takeMoverNode() : scene->getRootSceneNode()->createChildSceneNode();
}

void returnMoverNode(ParticleStock* stock, Ogre::SceneManager* scene, Ogre::SceneNode* node)
{
    if (stock) {
        stock->giveBackMoverNode(node);
    } else if (node) {
        node->removeAndDestroyAllChildren();
        scene->destroySceneNode(node);
    }
}

}  // namespace fx
