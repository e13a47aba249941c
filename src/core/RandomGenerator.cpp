/*
 * Runs a four-lag multiply-with-carry generator and chooses its seed. nextUnit and nextInt scale
 * draws of the virtual nextU32. chooseSeed takes the VANTOREL_SEED value when it is valid and
 * otherwise falls back to the local clock.
 */
#include "core/RandomGenerator.h"

#include "platform/Platform.h"

#include <cerrno>
#include <cstdlib>
#include <string>

void RandomGenerator::seed(uint32_t seed)
{
    uint32_t s = seed;
    uint32_t* words[] = {&x0_, &x1_, &x2_, &x3_, &c_};
    for (uint32_t* w : words) {
        s = s * 29943829u - 1u;
        *w = s;
    }
    // The five words take successive values of s, then 19 discarded steps mix them before the
    // first draw is returned.
    for (int i = 0; i < 19; ++i)
        nextU32();
}

uint32_t RandomGenerator::nextU32()
{
    // The largest possible sum stays below 2^64, so no bits are lost: the low 32 become the new x0
    // and the high 32 the next carry.
    const uint64_t sum = 2111111111ull * x3_ + 1492ull * x2_ + 1776ull * x1_ + 5115ull * x0_ + c_;
    x3_ = x2_;
    x2_ = x1_;
    x1_ = x0_;
    x0_ = static_cast<uint32_t>(sum);
    c_ = static_cast<uint32_t>(sum >> 32);
    return x0_;
}

double RandomGenerator::nextUnit() { return static_cast<double>(nextU32()) * 2.3283064365386963e-10; }

int32_t RandomGenerator::nextInt()
{
    // Scales a draw by 10^9/2^32: a draw of 2^31 gives 500000000, and the largest draw gives
    // 999999999.
    return static_cast<int32_t>((static_cast<uint64_t>(nextU32()) * 1000000000ull) >> 32);
}

uint32_t makeTimeSeed()
{
    const platform::LocalTime t = platform::localTime();
    uint32_t seed = t.milliseconds;
    seed -= t.hour;
    seed -= t.month;
    seed += t.minute;
    seed += t.day;
    seed += t.year;
    return seed;
}

bool givenSeed(uint32_t& seed)
{
    // The environment is read where the design reads nothing: a seed of the player's choice
    // replays a play whose seed the log gave.
    const char* text = std::getenv(kSeedVariable);
    if (text == nullptr || *text == '\0')
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // Signs, trailing text, overflow and values past 32 bits are refused. The warning appears once
    // per run, yet every such call still returns false.
    if (*text == '-' || *text == '+' || errno != 0 || end == text || *end != '\0' || value > 0xFFFFFFFFull) {
        static bool warned = false;
        if (!warned)
            platform::showWarning(std::string(kSeedVariable) + " is not a whole number from 0 to 4294967295: \"" +
                                  text + "\"; the clock seeds the game");
        warned = true;
        return false;
    }
    seed = static_cast<uint32_t>(value);
    return true;
}

uint32_t chooseSeed()
{
    uint32_t seed = 0;
    return givenSeed(seed) ? seed : makeTimeSeed();
}
