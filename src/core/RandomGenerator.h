#pragma once
#include <cstdint>

// Multiply-with-carry generator (four lags and a carry); reproducible for a given seed.
class RandomGenerator {
public:
    RandomGenerator() = default;
    RandomGenerator(const RandomGenerator&) = default;
    RandomGenerator& operator=(const RandomGenerator&) = default;
    virtual ~RandomGenerator() = default;

    void seed(uint32_t seed);
    // Every draw comes through here, so that a generator of preset draws can stand in.
    virtual uint32_t nextU32();
    // In [0, 1).
    double nextUnit();
    // In [0, 999999999].
    int32_t nextInt();

private:
    uint32_t x0_ = 0, x1_ = 0, x2_ = 0, x3_ = 0, c_ = 0;
};

// A seed from the local clock.
uint32_t makeTimeSeed();

// The environment variable that fixes every seed, so that a reported play can be played again.
constexpr const char* kSeedVariable = "VANTOREL_SEED";

// The seed given in VANTOREL_SEED (a whole number from 0 to 4294967295); false when it is unset or
// empty. A value that is not such a number is warned about once and ignored.
bool givenSeed(uint32_t& seed);

// The given seed, else one from the clock.
uint32_t chooseSeed();
