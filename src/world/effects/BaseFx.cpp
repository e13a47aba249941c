/*
 * Runs an effect with one particle system, taken from a stock and attached to the effect's node.
 * update counts down the emitting life, then zeroes the first emitter's rate and stays alive while
 * linger_ and then the sound's remaining time last. The destructor hands the system back to the
 * stock.
 */
#include "world/effects/BaseFx.h"

#include "definitions/EffectsParams.h"
#include "world/effects/FxParticles.h"
#include "world/effects/ParticleStock.h"

#include <OgreParticleSystem.h>
#include <OgreSceneNode.h>

namespace {
std::string particleNameOf(const EffectsParams* params)
{
    // Parameters of any other type give an empty particle name.
    const auto* base = dynamic_cast<const BaseEffectsParams*>(params);
    return base ? base->ParticleName : std::string();
}
}  // namespace

BaseFx::BaseFx(Ogre::SceneManager* scene, const EffectsParams* params, audio::SoundManager* sounds,
               RandomGenerator* random, const Ogre::Vector3& position, int slot, const Ogre::Vector3& direction,
               const std::string& poolName, fx::ParticleStock* stock)
    : VirtualFX(Placed{}, scene, params, sounds, random, position, slot, direction, poolName, 1, stock)
{
    system_ = fx::takeParticleSystem(stock_, scene_, objectName("effct"), particleNameOf(params));
    if (system_)
        node_->attachObject(system_);
    finish({system_});
}

BaseFx::~BaseFx() { fx::returnParticleSystem(stock_, scene_, system_); }

// Before stopping, this is the remaining life. After stopping, it is the linger time, or the
// sound's remaining time once the linger is spent.
float BaseFx::quietTime() const
{
    if (!stopping_)
        return life_;
    return linger_ > 0.0f ? linger_ : soundLeft_;
}

bool BaseFx::update(float dt)
{
    // The sound is counted on every tick, including while particles are still emitting.
    soundLeft_ -= dt;
    if (!stopping_) {
        life_ -= dt;
        if (life_ < 0.0f) {
            // Only the first emitter: a second one (a lingering glow, say) runs to the end.
            fx::setFirstEmissionRate(system_, 0.0f);
            stopping_ = true;
        }
        return true;
    }
    if (linger_ > 0.0f) {
        linger_ -= dt;
        return true;
    }
    // The effect ends when the sound runs out after the linger.
    return soundLeft_ > 0.0f;
}
