#include "core/EngineRandom.h"

EngineRandom::EngineRandom(uint32_t seed)
{
    random_.seed(seed);
    Ogre::Math::SetRandomValueProvider(this);
}

EngineRandom::~EngineRandom() { Ogre::Math::SetRandomValueProvider(nullptr); }

Ogre::Real EngineRandom::getRandomUnit() { return static_cast<Ogre::Real>(random_.nextUnit()); }
