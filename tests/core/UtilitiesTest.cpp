/*
 * Tests the game's free helper functions: the float remaps and piecewise-linear curves, percent
 * scaling with a strength, quote stripping, and the text formatters for race times, scores,
 * placeholders and wrapped text. Each test feeds fixed inputs and compares against literal
 * expected results, so the cases document edge behaviour: values past the ends, NaN, infinity,
 * empty strings and repeated marks. Float results are checked with EXPECT_FLOAT_EQ or EXPECT_NEAR.
 */
#include "core/Utilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(Remap, LinearExtrapolatesAndClampedHoldsEnds)
{
    // Halfway through 0..10 maps halfway through 2..4, giving 3; value 20 gives 2 + 2 × 2 = 6 and
    // value -10 gives 0, because the line is extended past the ends.
    EXPECT_FLOAT_EQ(remapLinear(0, 10, 5, 2, 4), 3.0f);
    EXPECT_FLOAT_EQ(remapLinear(0, 10, 20, 2, 4), 6.0f);
    EXPECT_FLOAT_EQ(remapLinear(0, 10, -10, 2, 4), 0.0f);

    EXPECT_FLOAT_EQ(remapClamped(0, 10, 10, 2, 4), 4.0f);
    EXPECT_FLOAT_EQ(remapClamped(0, 10, 10.5f, 2, 4), 4.0f);
    EXPECT_FLOAT_EQ(remapClamped(0, 10, -1, 2, 4), 2.0f);
    EXPECT_FLOAT_EQ(remapClamped(0, 10, 0, 2, 4), 2.0f);
    // A NaN passes both strict tests and goes through the formula.
    EXPECT_TRUE(std::isnan(remapClamped(0, 10, std::numeric_limits<float>::quiet_NaN(), 2, 4)));
}

TEST(Remap, CurvesPickTheirSegments)
{
    const CurvePoint p0{0, 0}, pm{1, 10}, p2{2, 0};
    // The segments are p0 to pm and pm to p2. At 3.0 the second segment is extended: 10 + (3 - 1)
    // × -10 = -10.
    EXPECT_FLOAT_EQ(evalCurve3(0.5f, p0, pm, p2), 5.0f);
    EXPECT_FLOAT_EQ(evalCurve3(1.0f, p0, pm, p2), 10.0f);  // at Pm.x: the second segment
    EXPECT_FLOAT_EQ(evalCurve3(1.5f, p0, pm, p2), 5.0f);
    EXPECT_FLOAT_EQ(evalCurve3(3.0f, p0, pm, p2), -10.0f);  // unclamped
    EXPECT_FLOAT_EQ(evalCurve3Clamped(3.0f, p0, pm, p2), 0.0f);
    EXPECT_FLOAT_EQ(evalCurve3Clamped(-1.0f, p0, pm, p2), 0.0f);

    // The title screen's alpha curve.
    const CurvePoint a{1.8f, 0}, b{2.5f, 1}, c{3.5f, 1}, d{5.0f, 0};
    EXPECT_FLOAT_EQ(evalCurve4Clamped(0.0f, a, b, c, d), 0.0f);
    // 2.15 is midway between 1.8 and 2.5, so 0.5; likewise 4.25 is midway between 3.5 and 5.0.
    EXPECT_NEAR(evalCurve4Clamped(2.15f, a, b, c, d), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(evalCurve4Clamped(3.0f, a, b, c, d), 1.0f);
    EXPECT_NEAR(evalCurve4Clamped(4.25f, a, b, c, d), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(evalCurve4Clamped(6.0f, a, b, c, d), 1.0f);  // above the end: P2.y
    // Extending the c to d segment: 1 + (6 - 3.5) × (-1 / 1.5) = -0.6667.
    EXPECT_FLOAT_EQ(evalCurve4(6.0f, a, b, c, d), -0.66666667f);
}

TEST(Remap, PercentWithStrength)
{
    const float lo = 0.5f, hi = 2.0f;
    // A strength of zero or below gives 1.0 whatever the percent. At 100 percent with strength 50,
    // the result lies halfway from 1.0 to 2.0, giving 1.5.
    EXPECT_FLOAT_EQ(remapPercent(lo, hi, 73.0f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(remapPercent(lo, hi, 73.0f, -5.0f), 1.0f);
    EXPECT_FLOAT_EQ(remapPercent(lo, hi, 100.0f, 100.0f), 2.0f);
    EXPECT_FLOAT_EQ(remapPercent(lo, hi, 0.0f, 150.0f), 0.5f);
    EXPECT_FLOAT_EQ(remapPercent(lo, hi, 100.0f, 50.0f), 1.5f);
}

TEST(Quotes, StripDoubleOrAll)
{
    EXPECT_EQ(stripQuotes("\"abc\""), "abc");
    // stripQuotes keeps apostrophes; stripAllQuotes removes them too.
    EXPECT_EQ(stripQuotes("\"it's\""), "it's");
    EXPECT_EQ(stripAllQuotes("\"it's\""), "its");
    EXPECT_EQ(stripQuotes(""), "");
}

TEST(RaceTime, FormatsMinutesSecondsMilliseconds)
{
    const struct {
        float seconds;
        const char* text;
    } cases[] = {
        {0.0f, "00'00.000"},    {600.0f, "10'00.000"}, {61.05f, "01'01.049"},
        {3.007f, "00'03.006"},  {0.005f, "00'00.004"}, {65.25f, "01'05.250"},
        {59.999f, "00'59.999"}, {5999.5f, "99'59.500"}, {6000.0f, "100'00.000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatRaceTime(c.seconds), c.text) << c.seconds;
}

// A score shows its whole part whatever fraction the points by the second left in it, never in
// exponent form; nothing that is not a number shows as one.
TEST(ScoreText, WholePartOnly)
{
    const struct {
        float value;
        const char* text;
    } cases[] = {{6761.66f, "6761"}, {0.0f, "0"},        {0.99f, "0"},           {3000.0f, "3000"},
                 {-12.7f, "-12"},    {2.5e6f, "2500000"}, {std::nanf(""), "0"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatScore(c.value), c.text) << c.value;
    // Huge and infinite scores give a 19-character string of digits only, with no sign or
    // exponent.
    for (const float huge : {1.0e30f, std::numeric_limits<float>::infinity()}) {
        const std::string text = formatScore(huge);
        EXPECT_EQ(text.find_first_not_of("0123456789"), std::string::npos) << text;
        EXPECT_EQ(text.size(), 19u) << text;
    }
}

TEST(Placeholders, FirstAndSecondFilledOnce)
{
    EXPECT_EQ(fillPlaceholders("Finished %1 of %2 open", "2", "3"), "Finished 2 of 3 open");
    EXPECT_EQ(fillPlaceholders("%2 de %1", "a", "b"), "b de a");
    EXPECT_EQ(fillPlaceholders("no marks", "a", "b"), "no marks");
    // What fills %1 is not searched again.
    EXPECT_EQ(fillPlaceholders("%1 and %2", "%2", "x"), "%2 and x");
}

TEST(WrappedText, SemicolonsBecomeLineBreaksAndAreCounted)
{
    struct Case {
        const char* text;
        const char* expected;
        uint32_t addedLines;
    };
    const Case cases[] = {
        {"Drive fast;Shoot straight", "Drive fast\nShoot straight", 1},
        {"", "", 0},
        {"x", "x0", 0},
        {";", "\n0", 1},
        {"a;;b;", "a\n\nb\n", 3},
    };
    for (const Case& c : cases) {
        // The counter starts at 5, so each case shows that lines are added to it, not written over
        // it.
        uint32_t counter = 5;
        EXPECT_EQ(formatWrappedText(c.text, &counter), c.expected) << c.text;
        EXPECT_EQ(counter, 5 + c.addedLines) << c.text;
    }
    // Without a counter the text is still converted.
    EXPECT_EQ(formatWrappedText("a;b", nullptr), "a\nb");
}
