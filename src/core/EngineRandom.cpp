#include "core/EngineRandom.h"

#include <OgreParticleAffector.h>
#include <OgreParticleAffectorFactory.h>
#include <OgreParticleSystem.h>
#include <OgreParticleSystemManager.h>

#include <string>

namespace {

// The provider in place, and the stream its draws come from (null: its own for the whole play).
EngineRandom* provider = nullptr;
RandomGenerator* stream = nullptr;

const char* const kStreamType = "DrawStream";

// Switches the draws to its system's stream as the engine starts on that system's particles.
class StreamAffector : public Ogre::ParticleAffector {
public:
    explicit StreamAffector(Ogre::ParticleSystem* system) : Ogre::ParticleAffector(system) { mType = kStreamType; }
    ~StreamAffector() override
    {
        if (stream == &own_)
            stream = nullptr;
    }
    void _affectParticles(Ogre::ParticleSystem*, Ogre::Real) override { stream = &own_; }
    void seed(uint32_t value) { own_.seed(value); }

private:
    RandomGenerator own_;
};

class StreamAffectorFactory : public Ogre::ParticleAffectorFactory {
public:
    Ogre::String getName() const override { return kStreamType; }
    Ogre::ParticleAffector* createAffector(Ogre::ParticleSystem* system) override
    {
        auto* affector = new StreamAffector(system);
        mAffectors.push_back(affector);
        return affector;
    }
};

// Registered with each engine that makes particle systems (tests make several in turn).
void registerStreamType()
{
    Ogre::ParticleSystemManager& manager = Ogre::ParticleSystemManager::getSingleton();
    auto factories = manager.getAffectorFactoryIterator();
    while (factories.hasMoreElements()) {
        if (factories.peekNextKey() == kStreamType)
            return;
        factories.moveNext();
    }
    static StreamAffectorFactory factory;
    manager.addAffectorFactory(&factory);
}

// From the play's draws; with no play under way, from the system's name, the same every run.
uint32_t streamSeed(RandomGenerator* play, const std::string& name)
{
    if (play)
        return play->nextU32();
    uint32_t hash = 2166136261u;
    for (const char c : name)
        hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    return hash;
}

}  // namespace

EngineRandom::EngineRandom(uint32_t seed)
{
    random_.seed(seed);
    provider = this;
    stream = nullptr;
    Ogre::Math::SetRandomValueProvider(this);
}

EngineRandom::~EngineRandom()
{
    // A newer provider made before this one went keeps its place.
    if (provider != this)
        return;
    Ogre::Math::SetRandomValueProvider(nullptr);
    provider = nullptr;
}

Ogre::Real EngineRandom::getRandomUnit()
{
    return static_cast<Ogre::Real>((stream ? stream : &random_)->nextUnit());
}

void EngineRandom::drawFromPlay() { stream = nullptr; }

void EngineRandom::giveOwnStream(Ogre::ParticleSystem* system)
{
    if (!system)
        return;
    drawFromPlay();
    auto* own = system->getNumAffectors() > 0 ? dynamic_cast<StreamAffector*>(system->getAffector(0)) : nullptr;
    if (!own) {
        registerStreamType();
        const unsigned short others = system->getNumAffectors();
        own = static_cast<StreamAffector*>(system->addAffector(kStreamType));
        // The template's affectors move behind it: copies after it, the originals dropped.
        for (unsigned short i = 0; i < others; ++i) {
            Ogre::ParticleAffector* was = system->getAffector(i);
            was->copyParametersTo(system->addAffector(was->getType()));
        }
        for (unsigned short i = 0; i < others; ++i)
            system->removeAffector(0);
    }
    own->seed(streamSeed(provider ? &provider->random_ : nullptr, system->getName()));
}
