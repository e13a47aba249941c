/*
 * Runs a switchable effect on a child node of its owner, with an optional sound whose gain and
 * pitch follow a 0..1 level. setState plays the sound for on and fire and stops it for any other
 * state. update counts the sound's one play down through soundShareLeft_ and ends a fire burst.
 * After detachToWorld, update keeps returning true until the linger and the remaining share have
 * run out.
 */
#include "world/effects/VirtualReactor.h"

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "core/RandomGenerator.h"
#include "core/Utilities.h"
#include "world/effects/FxParticles.h"
#include "world/effects/ParticleStock.h"

#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

VirtualReactor::VirtualReactor(Ogre::SceneNode* parent, const VirtualReactorParams* params, Ogre::SceneManager* scene,
                               audio::SoundManager* sounds, RandomGenerator* random, int slot,
                               const std::string& poolName)
    : VirtualReactor(Placed{}, parent, params, scene, sounds, random, slot, poolName, 0)
{
    // The sound must exist before the start state is set, because setState plays or stops it; this
    // form keeps kind 0 and uses the level rule for the first pitch.
    setUpSound(FirstPitch::LevelRule);
    setState(startState());
}

VirtualReactor::VirtualReactor(Placed, Ogre::SceneNode* parent, const VirtualReactorParams* params,
                               Ogre::SceneManager* scene, audio::SoundManager* sounds, RandomGenerator* random,
                               int slot, const std::string& poolName, uint32_t kind)
    : scene_(scene), sounds_(sounds), random_(random), params_(params), parent_(parent), kind_(kind),
      poolName_(poolName), slot_(slot)
{
    // The node is offset from the parent by PositionOffset, so it moves with the owner until
    // detachToWorld.
    node_ = parent_->createChildSceneNode();
    node_->setPosition(params_->PositionOffset);
}

VirtualReactor::~VirtualReactor()
{
    if (sound_) {
        node_->detachObject(sound_);
        sounds_->destroySound(sound_);
    }
    // Released to the world it hangs from the root, where the pool keeps its node for the next item.
    fx::returnRootNode(stock_, scene_, node_);
}

void VirtualReactor::setUpSound(FirstPitch pitch)
{
    if (!params_->Sound || !sounds_)
        return;
    sound_ = sounds_->createSound(objectName("sSpawnReact"), params_->EffectSound, params_->EffectSound_Loop, false);
    if (!sound_)
        return;
    node_->attachObject(sound_);
    sound_->setGain(remapClamped(0.0f, 1.0f, 0.0f, params_->EffectSound_Gain_Low, params_->EffectSound_Gain_High));
    if (pitch == FirstPitch::Spread) {
        // Spread sets the pitch straight from the spread and stores no offset, so pitchOffset_
        // keeps its old value; without a generator the middle value 0.5 is used.
        const float r = random_ ? static_cast<float>(random_->nextUnit()) : 0.5f;
        sound_->setPitch(fx::clampPitch(fx::spreadPitch(params_->EffectSound_PitchVar, r)));
    } else {
        drawPitchOffset();
        applySoundLevel(0.0f);
    }
}

void VirtualReactor::drawPitchOffset()
{
    const float r = random_ ? static_cast<float>(random_->nextUnit()) : 0.5f;
    // Kept until the next draw, so every setLevel reuses the same offset; without a generator it
    // is half of EffectSound_PitchVar.
    pitchOffset_ = params_->EffectSound_PitchVar * r;
}

void VirtualReactor::applySoundLevel(float level)
{
    if (!sound_)
        return;
    sound_->setGain(remapClamped(0.0f, 1.0f, level, params_->EffectSound_Gain_Low, params_->EffectSound_Gain_High));
    // Example: Pitch_Low 1, Pitch_High 2, PitchVar 0.4 and level 0.5 give 1.5 − 0.2 +
    // pitchOffset_; an offset of 0.2 leaves 1.5, so the spread is centred on the level's pitch.
    const float pitch = remapClamped(0.0f, 1.0f, level, params_->EffectSound_Pitch_Low, params_->EffectSound_Pitch_High) -
                        0.5f * params_->EffectSound_PitchVar + pitchOffset_;
    // A low pitch with a wide spread can come out at zero or below, which no sound can play.
    sound_->setPitch(fx::clampPitch(pitch));
}

void VirtualReactor::playSound()
{
    if (!sound_)
        return;
    // A sound still playing plays on, as the device does with it.
    sound_->play();
    // Only a play that has run out restarts the countdown; playing again mid-play keeps the share
    // already used up.
    if (soundShareLeft_ <= 0.0f)
        soundShareLeft_ = 1.0f;
}

void VirtualReactor::stopSound()
{
    if (!sound_)
        return;
    sound_->stop();
    soundShareLeft_ = 0.0f;
}

void VirtualReactor::restartSound()
{
    if (!sound_)
        return;
    sound_->stop();
    sound_->play();
    soundShareLeft_ = 1.0f;
}

void VirtualReactor::countSound(float dt)
{
    // The share is above zero only after playSound or restartSound ran with a sound, so sound_ is
    // set below.
    if (soundShareLeft_ <= 0.0f)
        return;
    const double length = sound_->lengthSeconds();
    // Example: a 2 s sound at dt 0.5 loses 0.25 of its share per tick; a zero-length sound ends at
    // once.
    soundShareLeft_ = length > 0.0 ? soundShareLeft_ - static_cast<float>(dt / length) : 0.0f;
}

void VirtualReactor::setLevel(const float& level) { applySoundLevel(level); }

void VirtualReactor::resetFireTimer() { fireTimer_ = params_->FireTime; }

void VirtualReactor::setState(int state)
{
    // Repeating the current state is ignored, so repeated calls neither draw a new pitch nor play
    // again.
    if (state == state_)
        return;
    state_ = state;
    if (state == ReactorState_On) {
        playSound();
    } else if (state == ReactorState_Fire) {
        // A burst gets a fresh pitch offset and starts from level 0 before it plays; its length
        // comes from resetFireTimer, which setState does not call.
        drawPitchOffset();
        setLevel(0.0f);
        playSound();
    } else {
        stopSound();
    }
}

void VirtualReactor::setEmitterPosition(const Ogre::Vector3&) {}

void VirtualReactor::setEmitterDirectionX(float) {}

void VirtualReactor::runFireTimer(float dt)
{
    if (state_ != ReactorState_Fire)
        return;
    fireTimer_ -= dt;
    // Only below zero: with FireTime 0 the burst ends on the first update after it starts.
    if (fireTimer_ < 0.0f)
        setState(ReactorState_Off);
}

bool VirtualReactor::runOutAfterRelease(float dt)
{
    if (linger_ > 0.0f) {
        linger_ -= dt;
        return true;
    }
    return soundShareLeft_ > 0.0f;
}

float VirtualReactor::quietTime() const
{
    if (!released_ || state_ == ReactorState_Fire)
        return 0.0f;
    // Example: a share of 0.5 of a 4 s sound gives 2 s; while lingering, only the linger is
    // reported.
    if (linger_ > 0.0f || soundShareLeft_ <= 0.0f)
        return linger_;
    return soundShareLeft_ * static_cast<float>(sound_->lengthSeconds());
}

bool VirtualReactor::update(float dt)
{
    // Both counters run before the release test, so they advance while the owner still holds the
    // reactor.
    countSound(dt);
    runFireTimer(dt);
    // Owners hold this reactor until they release it, so it lives at least that long.
    if (!released_)
        return true;
    return runOutAfterRelease(dt);
}

void VirtualReactor::detachToWorld()
{
    // The world transform is taken before reparenting, so the node keeps its place and facing once
    // it hangs from the root.
    const Ogre::Vector3 position = node_->_getDerivedPosition();
    const Ogre::Quaternion orientation = node_->_getDerivedOrientation();
    if (node_->getParent())
        node_->getParent()->removeChild(node_);
    scene_->getRootSceneNode()->addChild(node_);
    node_->setPosition(position);
    node_->setOrientation(orientation);
    released_ = true;
    setState(ReactorState_Off);
    // Switched off, a loop stops; a reactor already off may still hold one its owner played
    // (a variable reactor's level setter leaves it off), which would never end.
    if (sound_ && sound_->isLooping())
        stopSound();
}

void VirtualReactor::pause()
{
    if (sound_ && sound_->isPlaying())
        sound_->pause();
    for (Ogre::ParticleSystem* system : particleSystems())
        fx::setSpeedFactor(system, 0.0f);
}

void VirtualReactor::resume()
{
    if (sound_ && sound_->isPaused())
        sound_->play();
    for (Ogre::ParticleSystem* system : particleSystems())
        fx::setSpeedFactor(system, 1.0f);
}
