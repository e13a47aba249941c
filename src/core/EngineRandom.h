#pragma once
// The engine's random values (its particle emitters and affectors draw them) from a generator of
// their own, seeded for each play: the same seed shows the same particles, and what they draw
// never reaches the play's generator. In place of the C library's rand() while it lives.
//
// Each particle system draws from a stream of its own. The engine advances its systems in the
// order of its controllers' addresses, which differs from run to run; with one stream for all, a
// system's particles would depend on which systems went before it that frame.
#include "core/RandomGenerator.h"

#include <OgreMath.h>

#include <cstdint>

namespace Ogre {
class ParticleSystem;
}

class EngineRandom : public Ogre::Math::RandomValueProvider {
public:
    // Becomes the engine's provider.
    explicit EngineRandom(uint32_t seed);
    // Gives rand() back to the engine, unless a newer provider took its place.
    ~EngineRandom() override;
    EngineRandom(const EngineRandom&) = delete;
    EngineRandom& operator=(const EngineRandom&) = delete;

    Ogre::Real getRandomUnit() override;

    // Gives `system` its own stream, freshly seeded from the play's draws (a system taken again
    // starts a new one): from then on its update draws only from it. Its stream's affector comes
    // first, before any affector or emitter of the template draws. Called by the play's code,
    // which takes systems in the same order every run; null is ignored.
    static void giveOwnStream(Ogre::ParticleSystem* system);
    // Draws go to the engine's stream for the whole play again, as the play's code runs between the
    // engine's updates.
    static void drawFromPlay();

private:
    RandomGenerator random_;
};
