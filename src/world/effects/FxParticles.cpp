/*
 * Thin wrappers over the engine's particle systems, shared by the effects and reactors. They make
 * a system from a template so that a missing or refused template gives a log line instead of an
 * exception. They also destroy systems, read the longest particle life, and set rates, speed,
 * positions and directions on every emitter or only on the first. Each setter returns at once on a
 * null system, so a caller may pass on the null that a failed creation gave it.
 */
#include "world/effects/FxParticles.h"

#include <OgreLogManager.h>
#include <OgreParticleEmitter.h>
#include <OgreParticleSystem.h>
#include <OgreParticleSystemManager.h>
#include <OgreSceneManager.h>

#include <algorithm>

namespace fx {

Ogre::ParticleSystem* createParticleSystem(Ogre::SceneManager* scene, const std::string& name,
                                           const std::string& templateName)
{
    // The template is checked before creating, so an unknown name costs one log line. An engine
    // failure after this check is caught below.
    if (!Ogre::ParticleSystemManager::getSingleton().getTemplate(templateName)) {
        Ogre::LogManager::getSingleton().logMessage("Particle system " + name + ": no template '" + templateName +
                                                    "'; the effect goes on without it");
        return nullptr;
    }
    try {
        return scene->createParticleSystem(name, templateName);
    } catch (const Ogre::Exception& e) {
        Ogre::LogManager::getSingleton().logMessage("Particle system " + name + " not made: " +
                                                    e.getDescription());
        return nullptr;
    }
}

void destroyParticleSystem(Ogre::SceneManager* scene, Ogre::ParticleSystem* system)
{
    if (!system)
        return;
    system->clear();
    scene->destroyParticleSystem(system);
}

float longestParticleLife(const std::vector<Ogre::ParticleSystem*>& systems)
{
    // Starts at 0, so the result is 0 when there are no systems, only null ones, or no emitters.
    // Emitters with most lives of 1.5 and 3 give 3.
    float longest = 0.0f;
    for (const Ogre::ParticleSystem* system : systems) {
        if (!system)
            continue;
        for (unsigned short i = 0; i < system->getNumEmitters(); ++i)
            longest = std::max(longest, system->getEmitter(i)->getMaxTimeToLive());
    }
    return longest;
}

void setAllEmissionRates(Ogre::ParticleSystem* system, float rate)
{
    if (!system)
        return;
    for (unsigned short i = 0; i < system->getNumEmitters(); ++i)
        system->getEmitter(i)->setEmissionRate(rate);
}

void setFirstEmissionRate(Ogre::ParticleSystem* system, float rate)
{
    if (system && system->getNumEmitters() > 0)
        system->getEmitter(0)->setEmissionRate(rate);
}

float firstEmissionRate(const Ogre::ParticleSystem* system)
{
    if (!system || system->getNumEmitters() == 0)
        return 0.0f;
    return system->getEmitter(0)->getEmissionRate();
}

void setSpeedFactor(Ogre::ParticleSystem* system, float factor)
{
    if (system)
        system->setSpeedFactor(factor);
}

void setEmitterPositions(Ogre::ParticleSystem* system, const Ogre::Vector3& position)
{
    if (!system)
        return;
    for (unsigned short i = 0; i < system->getNumEmitters(); ++i)
        system->getEmitter(i)->setPosition(position);
}

void setEmitterDirectionsX(Ogre::ParticleSystem* system, float x)
{
    if (!system)
        return;
    for (unsigned short i = 0; i < system->getNumEmitters(); ++i) {
        Ogre::ParticleEmitter* emitter = system->getEmitter(i);
        // Only x is replaced and nothing renormalises the result: (0, 1, 0) with x = 2 becomes (2,
        // 1, 0).
        const Ogre::Vector3 d = emitter->getDirection();
        emitter->setDirection(Ogre::Vector3(x, d.y, d.z));
    }
}

float spreadPitch(float v, float r)
{
    // Below a spread of 2 the pitch is centred on 1: v = 1 and r = 0.25 give 0.25 + 0.5 = 0.75,
    // inside [0.5, 1.5). At v = 2 both forms give 2r, so there is no jump where the rule changes.
    if (v < 2.0f)
        return r * v + (1.0f - v * 0.5f);
    return v * r;
}

}  // namespace fx
