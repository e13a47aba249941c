/*
 * An effect with one particle system per entry of a multi definition, all attached to the effect's
 * node. Each entry stops emitting when its own life runs out, and all of them stop when the
 * effect's life drops below zero. After that the effect lingers and then reports it has finished.
 * quietTime lets the pool put it to sleep until the next of those moments.
 */
#include "world/effects/MultiFX.h"

#include "definitions/EffectsParams.h"
#include "world/effects/FxParticles.h"
#include "world/effects/ParticleStock.h"

#include <OgreParticleSystem.h>
#include <OgreSceneNode.h>

#include <algorithm>

MultiFX::MultiFX(Ogre::SceneManager* scene, const EffectsParams* params, audio::SoundManager* sounds,
                 RandomGenerator* random, const Ogre::Vector3& position, int slot, const Ogre::Vector3& direction,
                 const std::string& poolName, fx::ParticleStock* stock)
    : VirtualFX(Placed{}, scene, params, sounds, random, position, slot, direction, poolName, 2, stock)
{
    // A definition of another class leaves entries_ empty: the effect has no systems but still
    // runs its life and linger.
    if (const auto* multi = dynamic_cast<const MultiEffectsParams*>(params)) {
        entries_.resize(multi->particles.size());
        for (size_t i = 0; i < entries_.size(); ++i) {
            Entry& e = entries_[i];
            // Each name is the effect's object name plus the entry index, so names differ within
            // one effect. A missing template gives a null system, which is kept as an entry but
            // not attached.
            e.system = fx::takeParticleSystem(stock_, scene_, objectName("effct") + "_" + std::to_string(i),
                                                multi->particles[i].ParticleName);
            if (e.system)
                node_->attachObject(e.system);
            e.life = multi->particles[i].TimeToLive;
        }
    }
    finish(particleSystems());
}

MultiFX::~MultiFX()
{
    for (Entry& e : entries_)
        fx::returnParticleSystem(stock_, scene_, e.system);
}

std::vector<Ogre::ParticleSystem*> MultiFX::particleSystems() const
{
    std::vector<Ogre::ParticleSystem*> systems;
    for (const Entry& e : entries_)
        systems.push_back(e.system);
    return systems;
}

float MultiFX::quietTime() const
{
    // Once stopping, only the linger is left to wait for.
    if (stopping_)
        return linger_;
    // Otherwise the effect can sleep until the nearest of its own life and the life of any entry
    // still emitting. A life of 5 with entries at 1.5 and 0 gives 1.5, because the 0 entry has
    // already stopped.
    float quiet = life_;
    for (const Entry& e : entries_)
        if (e.life > 0.0f)
            quiet = std::min(quiet, e.life);
    return quiet;
}

bool MultiFX::update(float dt)
{
    if (!stopping_) {
        for (Entry& e : entries_) {
            if (e.life <= 0.0f)
                continue;
            e.life -= dt;
            if (e.life <= 0.0f)
                fx::setAllEmissionRates(e.system, 0.0f);
        }
        life_ -= dt;
        // Life must fall below zero, not just reach it, before every system stops and the linger
        // begins.
        if (life_ < 0.0f) {
            for (Entry& e : entries_)
                fx::setAllEmissionRates(e.system, 0.0f);
            stopping_ = true;
        }
        return true;
    }
    // The item finishes on the first update after the linger has reached zero or less.
    if (linger_ > 0.0f) {
        linger_ -= dt;
        return true;
    }
    return false;
}
