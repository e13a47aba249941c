/*
 * Places an effect's node under the scene root, taken from the stock when there is one, and starts
 * its optional sound. The public constructor makes the plain effect: no systems and no stock, so
 * it finishes at once. Subclasses use the Placed constructor, make their systems and then call
 * finish. The destructor detaches the sound before handing the node back, because the stock keeps
 * only empty nodes. Pause and resume freeze and restart the sound and set each system's speed
 * factor to 0 or 1.
 */
#include "world/effects/VirtualFX.h"

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "core/RandomGenerator.h"
#include "definitions/EffectsParams.h"
#include "world/effects/FxParticles.h"
#include "world/effects/ParticleStock.h"

#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

VirtualFX::VirtualFX(Ogre::SceneManager* scene, const EffectsParams* params, audio::SoundManager* sounds,
                     RandomGenerator* random, const Ogre::Vector3& position, int slot,
                     const Ogre::Vector3& direction, const std::string& poolName)
    : VirtualFX(Placed{}, scene, params, sounds, random, position, slot, direction, poolName, 0)
{
    // The plain effect has no particle systems, so it finishes at once with an empty list.
    finish({});
}

VirtualFX::VirtualFX(Placed, Ogre::SceneManager* scene, const EffectsParams* params, audio::SoundManager* sounds,
                     RandomGenerator* random, const Ogre::Vector3& position, int slot,
                     const Ogre::Vector3& direction, const std::string& poolName, uint32_t kind,
                     fx::ParticleStock* stock)
    : scene_(scene), sounds_(sounds), random_(random), params_(params), kind_(kind), poolName_(poolName), slot_(slot),
      stock_(stock)
{
    node_ = fx::takeRootNode(stock_, scene_);
    node_->setPosition(position);
    // A zero direction leaves the node's orientation as it was taken.
    if (direction != Ogre::Vector3::ZERO)
        node_->setDirection(direction, Ogre::Node::TS_LOCAL);
}

VirtualFX::~VirtualFX()
{
    if (sound_) {
        // Detached first so the node goes back with no objects and the stock can keep it rather
        // than destroy it.
        node_->detachObject(sound_);
        sounds_->destroySound(sound_);
    }
    fx::returnRootNode(stock_, scene_, node_);
}

void VirtualFX::finish(const std::vector<Ogre::ParticleSystem*>& systems)
{
    linger_ = fx::longestParticleLife(systems);
    life_ = params_->TimeToLive;
    stopping_ = false;
    if (params_->Sound)
        createSound();
}

void VirtualFX::createSound()
{
    if (!sounds_)
        return;
    // Named from the pool and slot: pool "Blast" and slot 3 give "BlastsSpawnEff3".
    sound_ = sounds_->createSound(objectName("sSpawnEff"), params_->EffectSound, false, false);
    if (!sound_)
        return;
    node_->attachObject(sound_);
    sound_->setGain(params_->EffectSound_Gain);
    // Without a random generator the draw is fixed at 0.5.
    const float r = random_ ? static_cast<float>(random_->nextUnit()) : 0.5f;
    sound_->setPitch(fx::clampPitch(fx::spreadPitch(params_->EffectSound_PitchVar, r)));
    sound_->play();
    // The countdown starts from the sound's full length and is then counted down in ticks.
    soundLeft_ = static_cast<float>(sound_->lengthSeconds());
}

std::string VirtualFX::objectName(const char* infix) const { return poolName_ + infix + std::to_string(slot_); }

// The plain effect reports itself finished at its first update.
bool VirtualFX::update(float) { return false; }

void VirtualFX::pause()
{
    // Only a playing sound is paused, and resume plays only a paused one, so a sound that has
    // already ended is not started again.
    if (sound_ && sound_->isPlaying())
        sound_->pause();
    // Each system's speed factor is set to 0 here and back to 1 by resume.
    for (Ogre::ParticleSystem* system : particleSystems())
        fx::setSpeedFactor(system, 0.0f);
}

void VirtualFX::resume()
{
    if (sound_ && sound_->isPaused())
        sound_->play();
    for (Ogre::ParticleSystem* system : particleSystems())
        fx::setSpeedFactor(system, 1.0f);
}
