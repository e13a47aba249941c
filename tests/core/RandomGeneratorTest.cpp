/*
 * Checks RandomGenerator against a hand-written copy of its step. Equal seeds must give equal
 * streams and reseeding must restart the stream. Raw draws must match Reference draw for draw, and
 * nextUnit and nextInt must be that raw draw scaled into [0, 1) and [0, 999999999]. givenSeed and
 * chooseSeed may accept VANTOREL_SEED only as a plain decimal that fits in 32 bits. Reference is
 * built from the seed alone, so each comparison seeds the generator with the same value before
 * drawing.
 */
#include "core/RandomGenerator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {
// The generator's step, written out independently for the check.
struct Reference {
    // Four lags, x[0] newest and x[3] oldest, shifted down one place per draw.
    uint32_t x[4];
    // Carry: the high 32 bits of the last 64-bit sum.
    uint32_t c;
    explicit Reference(uint32_t seed)
    {
        // Each lag, then the carry, takes the next value of the 32-bit recurrence s = s * 29943829
        // - 1 started at the seed; unsigned arithmetic wraps modulo 2^32 here.
        uint32_t s = seed;
        for (uint32_t& w : x) {
            s = s * 29943829u - 1u;
            w = s;
        }
        s = s * 29943829u - 1u;
        c = s;
        // Nineteen steps are run and thrown away before the constructor returns, so the first
        // value next() hands out is the twentieth step.
        for (int i = 0; i < 19; ++i)
            next();
    }
    uint32_t next()
    {
        // The four weights add up to less than 2^31 and each lag is below 2^32, so the weighted
        // sum plus the carry stays below 2^63 and cannot overflow uint64_t.
        const uint64_t sum = uint64_t(2111111111u) * x[3] + uint64_t(1492u) * x[2] +
                             uint64_t(1776u) * x[1] + uint64_t(5115u) * x[0] + c;
        x[3] = x[2];
        x[2] = x[1];
        x[1] = x[0];
        // The low half becomes the newest lag and the returned draw; the high half becomes the
        // next carry.
        x[0] = uint32_t(sum);
        c = uint32_t(sum >> 32);
        return x[0];
    }
};
}  // namespace

TEST(RandomGenerator, SameSeedSameSequenceAndReseedRestarts)
{
    RandomGenerator a, b;
    a.seed(12345);
    b.seed(12345);
    std::vector<uint32_t> first;
    for (int i = 0; i < 100; ++i) {
        first.push_back(a.nextU32());
        EXPECT_EQ(first.back(), b.nextU32());
    }
    // Reseeding a used generator must give the same first 100 draws again, so seed() has to reset
    // all state rather than mix into it.
    a.seed(12345);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(a.nextU32(), first[i]);

    RandomGenerator other;
    other.seed(12346);
    // Only the first draw is compared; neighbouring seeds are expected to differ straight away.
    EXPECT_NE(other.nextU32(), first[0]);
}

TEST(RandomGenerator, MatchesTheMultiplyWithCarryStep)
{
    // Covers seed 0, seed 1, the largest seed and an ordinary one; ASSERT ends the test at the
    // first mismatch instead of reporting up to 50 of them.
    for (uint32_t seed : {0u, 1u, 0xFFFFFFFFu, 2026u}) {
        RandomGenerator g;
        g.seed(seed);
        Reference ref(seed);
        for (int i = 0; i < 50; ++i)
            ASSERT_EQ(g.nextU32(), ref.next()) << "seed " << seed << " draw " << i;
    }
    // Seed 0 wraps: the first lag starts at 2^32 - 1.
    EXPECT_EQ(0u * 29943829u - 1u, 0xFFFFFFFFu);
}

TEST(RandomGenerator, UnitAndIntStayInRange)
{
    RandomGenerator g;
    g.seed(7);
    // Unit and int draws are interleaved, so both come from one stream.
    for (int i = 0; i < 100000; ++i) {
        const double u = g.nextUnit();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        const int32_t n = g.nextInt();
        ASSERT_GE(n, 0);
        // The upper bound follows from the scaling: raw 0xFFFFFFFF gives (4294967295 * 1000000000)
        // >> 32 = 999999999.
        ASSERT_LE(n, 999999999);
    }
}

TEST(RandomGenerator, UnitAndIntAreScaledDraws)
{
    RandomGenerator a, b;
    a.seed(99);
    b.seed(99);
    const uint32_t raw = b.nextU32();
    // nextUnit divides by 2^32, so even raw 4294967295 gives 4294967295/4294967296, just under 1.
    EXPECT_DOUBLE_EQ(a.nextUnit(), raw / 4294967296.0);
    const uint32_t raw2 = b.nextU32();
    // b's second raw draw lines up with a's nextInt, so each scaled call uses exactly one raw
    // draw; raw 2^31 would give 500000000.
    EXPECT_EQ(a.nextInt(), int32_t((uint64_t(raw2) * 1000000000u) >> 32));
}

// VANTOREL_SEED: a whole number of 32 bits is the seed; anything else leaves the clock to seed.
TEST(RandomGenerator, GivenSeedReadsOnlyAWholeNumberOf32Bits)
{
    struct Case {
        const char* text;  // nullptr: unset
        bool given;
        uint32_t seed;
    };
    // "4294967296" is one past the 32-bit range and the long string overflows any integer, so both
    // are refused; a sign or trailing letters refuse the whole text rather than letting a prefix
    // be read.
    const Case cases[] = {
        {nullptr, false, 0},       {"", false, 0},          {"0", true, 0},
        {"12345", true, 12345},    {"4294967295", true, 0xFFFFFFFFu},
        {"4294967296", false, 0},  {"-1", false, 0},        {"+5", false, 0},
        {"12abc", false, 0},       {"abc", false, 0},       {"99999999999999999999999", false, 0},
    };
    // The test run's own seed comes back after, for the tests that share this process.
    const char* given = std::getenv(kSeedVariable);
    // Copied because a later setenv may replace the storage that getenv pointed to.
    const std::string before = given ? given : "";
    for (const Case& c : cases) {
        if (c.text)
            setenv(kSeedVariable, c.text, 1);
        else
            unsetenv(kSeedVariable);
        // 77 is a marker that shows a refused value writes nothing.
        uint32_t seed = 77;
        EXPECT_EQ(givenSeed(seed), c.given) << (c.text ? c.text : "(unset)");
        if (c.given) {
            EXPECT_EQ(seed, c.seed) << c.text;
            // When the variable is accepted, chooseSeed returns that same number instead of a
            // clock seed.
            EXPECT_EQ(chooseSeed(), c.seed) << c.text;
        } else {
            EXPECT_EQ(seed, 77u) << "a refused value leaves the seed alone: " << (c.text ? c.text : "(unset)");
        }
    }
    if (given)
        setenv(kSeedVariable, before.c_str(), 1);
    else
        unsetenv(kSeedVariable);
}
