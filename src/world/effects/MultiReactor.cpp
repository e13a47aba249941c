/*
 * A reactor with one particle system per entry of a multi reactor definition, all hung on the
 * reactor's node. The constructor takes the systems from the stock and sets the linger from the
 * longest particle life. It then records each first emitter's rate as its entry's base rate and
 * enters the start state. setState moves all systems between their base rates and zero. In the
 * fire state each entry emits only for its own burst life while the base class's fire timer runs.
 * Once released, update hands over to the base class's run-out.
 */
#include "world/effects/MultiReactor.h"

#include "world/effects/FxParticles.h"
#include "world/effects/ParticleStock.h"

#include <OgreParticleEmitter.h>
#include <OgreParticleSystem.h>
#include <OgreSceneNode.h>

MultiReactor::MultiReactor(Ogre::SceneNode* parent, const VirtualReactorParams* params, Ogre::SceneManager* scene,
                           audio::SoundManager* sounds, RandomGenerator* random, int slot,
                           const std::string& poolName, fx::ParticleStock* stock)
    : VirtualReactor(Placed{}, parent, params, scene, sounds, random, slot, poolName, 3)
{
    // The stock is set here, since the base constructor is not given it, and before the first
    // take.
    stock_ = stock;
    if (const auto* multi = dynamic_cast<const MultiReactorParams*>(params)) {
        entries_.resize(multi->particles.size());
        for (size_t i = 0; i < entries_.size(); ++i) {
            Entry& e = entries_[i];
            e.system = fx::takeParticleSystem(stock_, scene_, objectName("ReactorM") + "_" + std::to_string(i),
                                                multi->particles[i].ParticleName);
            if (e.system)
                node_->attachObject(e.system);
            e.burstLife = multi->particles[i].TimeToLive;
        }
    }
    // The linger and the base rates are read while the systems still have their templates' rates,
    // before setState may zero them.
    linger_ = fx::longestParticleLife(particleSystems());
    setUpSound(FirstPitch::LevelRule);
    for (Entry& e : entries_)
        e.baseRate = fx::firstEmissionRate(e.system);
    setState(startState());
    setLevel(0.0f);
}

MultiReactor::~MultiReactor()
{
    for (Entry& e : entries_)
        fx::returnParticleSystem(stock_, scene_, e.system);
}

std::vector<Ogre::ParticleSystem*> MultiReactor::particleSystems() const
{
    std::vector<Ogre::ParticleSystem*> systems;
    for (const Entry& e : entries_)
        systems.push_back(e.system);
    return systems;
}

bool MultiReactor::update(float dt)
{
    // The sound's count runs on every tick, released or not.
    countSound(dt);
    // A released reactor only runs out, and its state no longer drives the systems.
    if (released_)
        return runOutAfterRelease(dt);
    if (state_ == ReactorState_Fire) {
        for (Entry& e : entries_) {
            // A burst life already at zero or below is skipped, so its system is zeroed only once.
            if (e.burstLife <= 0.0f)
                continue;
            e.burstLife -= dt;
            if (e.burstLife <= 0.0f)
                fx::setAllEmissionRates(e.system, 0.0f);
        }
        runFireTimer(dt);
    }
    // An unreleased reactor never finishes on its own; only release can end it.
    return true;
}

void MultiReactor::emitAtBaseRates()
{
    for (Entry& e : entries_)
        fx::setAllEmissionRates(e.system, e.baseRate);
}

void MultiReactor::setState(int state)
{
    // A repeated state is ignored, so firing again while already firing restarts neither the
    // bursts nor the sound.
    if (state == state_)
        return;
    state_ = state;
    if (state == ReactorState_On) {
        emitAtBaseRates();
        playSound();
    } else if (state == ReactorState_Fire) {
        drawPitchOffset();
        setLevel(0.0f);
        // Burst lives are reloaded each time firing starts. Without a multi definition they are 0,
        // so no entry counts down and the systems keep their base rates until the state changes.
        const auto* multi = dynamic_cast<const MultiReactorParams*>(params_);
        for (size_t i = 0; i < entries_.size(); ++i)
            entries_[i].burstLife = multi ? multi->particles[i].TimeToLive : 0.0f;
        emitAtBaseRates();
        restartSound();
        fireTimer_ = params_->FireTime;
    } else {
        // Every other state zeroes every system's rate. Particles already emitted live out their
        // lives.
        for (Entry& e : entries_)
            fx::setAllEmissionRates(e.system, 0.0f);
        // A one-shot sound plays to its end; a loop would never stop.
        if (params_->EffectSound_Loop)
            stopSound();
    }
}

void MultiReactor::setEmitterPosition(const Ogre::Vector3& position)
{
    for (const Entry& e : entries_)
        fx::setEmitterPositions(e.system, position);
}

void MultiReactor::setEmitterDirectionX(float x)
{
    for (const Entry& e : entries_)
        fx::setEmitterDirectionsX(e.system, x);
}
