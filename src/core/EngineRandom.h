#pragma once
// The engine's random values (its particle emitters and affectors draw them) from a generator of
// their own, seeded for each play: the same seed shows the same particles, and what they draw
// never reaches the play's generator. In place of the C library's rand() while it lives.
#include "core/RandomGenerator.h"

#include <OgreMath.h>

#include <cstdint>

class EngineRandom : public Ogre::Math::RandomValueProvider {
public:
    // Becomes the engine's provider.
    explicit EngineRandom(uint32_t seed);
    // Gives rand() back to the engine.
    ~EngineRandom() override;
    EngineRandom(const EngineRandom&) = delete;
    EngineRandom& operator=(const EngineRandom&) = delete;

    Ogre::Real getRandomUnit() override;

private:
    RandomGenerator random_;
};
