/*
 * Drives a reactor's one particle system and sound from a level and a state. The constructor
 * records the template's first emission rate before any level touches it, enters the start state,
 * then applies level 0. setLevel rewrites every emitter's rate and life where the definition asks
 * for it, then asks for the start state again. setState does nothing when the state is unchanged,
 * so these repeated calls restart nothing.
 */
#include "world/effects/VariableReactor.h"

#include "core/Utilities.h"
#include "world/effects/FxParticles.h"
#include "world/effects/ParticleStock.h"

#include <OgreParticleEmitter.h>
#include <OgreParticleSystem.h>

VariableReactor::VariableReactor(Ogre::SceneNode* parent, const VirtualReactorParams* params,
                                 Ogre::SceneManager* scene, audio::SoundManager* sounds, RandomGenerator* random,
                                 int slot, const std::string& poolName, fx::ParticleStock* stock)
    : BasicReactor(Placed{}, parent, params, scene, sounds, random, slot, poolName, "Reactor", stock),
      variable_(dynamic_cast<const VariableReactorParams*>(params))
{
    setUpSound(FirstPitch::Spread);
    // Read before setLevel changes any rate, so emitAtLowestLevel can put the template's own rate
    // back when the rate does not follow the level.
    baseRate_ = fx::firstEmissionRate(system_);
    setState(startState());
    setLevel(0.0f);
}

void VariableReactor::setLevel(const float& level)
{
    applySoundLevel(level);
    if (system_ && variable_) {
        const VariableReactorParams& v = *variable_;
        // Every emitter gets the same values; each flag below picks whether that property follows
        // the level, and a cleared flag leaves the emitter's current value.
        for (unsigned short i = 0; i < system_->getNumEmitters(); ++i) {
            Ogre::ParticleEmitter* emitter = system_->getEmitter(i);
            if (v.EffectEmit_Rate_Var)
                emitter->setEmissionRate(remapClamped(0.0f, 1.0f, level, v.EffectEmit_Rate_Low, v.EffectEmit_Rate_High));
            if (v.EffectEmit_Life_Var) {
                emitter->setMaxTimeToLive(
                    remapClamped(0.0f, 1.0f, level, v.EffectEmit_LifeMax_Low, v.EffectEmit_LifeMax_High));
                emitter->setMinTimeToLive(
                    remapClamped(0.0f, 1.0f, level, v.EffectEmit_LifeMin_Low, v.EffectEmit_LifeMin_High));
            }
        }
    }
    // Has an effect only when the reactor has left its start state, because setState returns early
    // on an unchanged state.
    setState(startState());
}

void VariableReactor::emitAtLowestLevel()
{
    // With a rate that follows the level, level 0 also sets the particle life when that follows
    // the level.
    if (variable_ && variable_->EffectEmit_Rate_Var)
        setLevel(0.0f);
    else
        fx::setFirstEmissionRate(system_, baseRate_);
}

void VariableReactor::setState(int state)
{
    // Entering the same state twice would otherwise restart the sound and rearm the fire timer.
    if (state == state_)
        return;
    state_ = state;
    if (state == ReactorState_On) {
        emitAtLowestLevel();
        playSound();
    } else if (state == ReactorState_Fire) {
        drawPitchOffset();
        emitAtLowestLevel();
        // Fire restarts its sound from the start rather than continuing it, after drawing a fresh
        // pitch offset.
        restartSound();
        fireTimer_ = params_->FireTime;
    } else {
        // Any state other than On and Fire switches the reactor off.
        switchOff();
    }
}
