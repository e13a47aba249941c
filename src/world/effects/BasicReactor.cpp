/*
 * Runs a reactor effect with one particle system under a parent node. The public constructor
 * delegates to the tagged one, which takes and attaches the system and measures linger_ from its
 * longest particle life. It then sets up sound, records the first emitter's rate and enters the
 * start state at level 0. setState maps On, Fire and any other state to emission rates and sound.
 * update runs the fire timer until release, then lets the effect run out.
 */
#include "world/effects/BasicReactor.h"

#include "audio/Sound.h"
#include "world/effects/FxParticles.h"
#include "world/effects/ParticleStock.h"

#include <OgreParticleEmitter.h>
#include <OgreParticleSystem.h>
#include <OgreSceneNode.h>

namespace {
std::string reactorParticleName(const VirtualReactorParams* params)
{
    const auto* basic = dynamic_cast<const BasicReactorParams*>(params);
    return basic ? basic->ParticleName : std::string();
}
}  // namespace

BasicReactor::BasicReactor(Ogre::SceneNode* parent, const VirtualReactorParams* params, Ogre::SceneManager* scene,
                           audio::SoundManager* sounds, RandomGenerator* random, int slot,
                           const std::string& poolName, fx::ParticleStock* stock)
    : BasicReactor(Placed{}, parent, params, scene, sounds, random, slot, poolName, "ReactorB", stock)
{
    setUpSound(FirstPitch::LevelRule);
    // The rate is saved before setState, because switching off zeroes every emission rate and the
    // saved rate would then be 0.
    baseRate_ = fx::firstEmissionRate(system_);
    setState(startState());
    setLevel(0.0f);
}

BasicReactor::BasicReactor(Placed, Ogre::SceneNode* parent, const VirtualReactorParams* params,
                           Ogre::SceneManager* scene, audio::SoundManager* sounds, RandomGenerator* random, int slot,
                           const std::string& poolName, const char* infix, fx::ParticleStock* stock)
    : VirtualReactor(Placed{}, parent, params, scene, sounds, random, slot, poolName, 1)
{
    stock_ = stock;
    system_ = fx::takeParticleSystem(stock_, scene_, objectName(infix), reactorParticleName(params));
    if (system_)
        node_->attachObject(system_);
    // The linger time is the longest particle life, so particles already emitted can finish after
    // the effect stops emitting.
    linger_ = fx::longestParticleLife({system_});
}

BasicReactor::~BasicReactor() { fx::returnParticleSystem(stock_, scene_, system_); }

bool BasicReactor::update(float dt)
{
    countSound(dt);
    if (!released_) {
        runFireTimer(dt);
        return true;
    }
    return runOutAfterRelease(dt);
}


void BasicReactor::setState(int state)
{
    // Repeating the current state does nothing, so the sound is not restarted on every call.
    if (state == state_)
        return;
    state_ = state;
    if (state == ReactorState_On) {
        fx::setFirstEmissionRate(system_, baseRate_);
        playSound();
    } else if (state == ReactorState_Fire) {
        // Firing draws a new pitch offset, resets the level, restores the full rate, restarts the
        // sound from its beginning and starts the fire timer from FireTime.
        drawPitchOffset();
        setLevel(0.0f);
        fx::setFirstEmissionRate(system_, baseRate_);
        restartSound();
        fireTimer_ = params_->FireTime;
    } else {
        switchOff();
    }
}

void BasicReactor::switchOff()
{
    // Every emitter is zeroed, not only the first as in BaseFx.
    fx::setAllEmissionRates(system_, 0.0f);
    // A one-shot sound plays to its end; a loop would never stop.
    if (params_->EffectSound_Loop)
        stopSound();
}

void BasicReactor::setEmitterPosition(const Ogre::Vector3& position) { fx::setEmitterPositions(system_, position); }

void BasicReactor::setEmitterDirectionX(float x) { fx::setEmitterDirectionsX(system_, x); }
