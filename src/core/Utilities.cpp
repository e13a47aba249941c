/*
 * Numeric and text helpers: straight-line remapping between two ranges, the piecewise curves built
 * on it, a saturating float-to-unsigned conversion, and formatting of scores, race times,
 * placeholder text and semicolon-broken lines. Each clamped variant tests the two ends first and
 * passes anything inside to the unclamped form. The unclamped form extends its end segments past
 * their points instead of holding them.
 */
#include "core/Utilities.h"

#include <algorithm>
#include <cmath>
#include <string>

float remapLinear(float x0, float x1, float x, float y0, float y1)
{
    // All inputs are widened to long double before the subtraction and division, and only the
    // result is rounded back to float. Example: x0 = 0, x1 = 10, x = 2.5, y0 = 100, y1 = 200 gives
    // 100 + 100 * 2.5 / 10 = 125.
    const long double lx0 = x0, lx1 = x1, lx = x, ly0 = y0, ly1 = y1;
    return static_cast<float>(ly0 + (ly1 - ly0) * (lx - lx0) / (lx1 - lx0));
}

uint32_t saturatingU32(float value)
{
    // The test is written negated because NaN compares false with everything, so NaN lands here
    // along with zero and every negative value.
    if (!(value > 0.0f))
        return 0;
    // 4294967296 is the first float past the unsigned range, so it and everything above it,
    // infinity included, saturates.
    if (value >= 4294967296.0f)
        return UINT32_MAX;
    return static_cast<uint32_t>(value);
}

float remapClamped(float x0, float x1, float x, float y0, float y1)
{
    if (x < x0)
        return y0;
    if (x > x1)
        return y1;
    return remapLinear(x0, x1, x, y0, y1);
}

float evalCurve3(float x, const CurvePoint& p0, const CurvePoint& pm, const CurvePoint& p2)
{
    // At exactly pm.x the second segment is taken, which gives pm.y. Below p0.x or above p2.x the
    // end segment is extended, not held.
    if (x < pm.x)
        return remapLinear(p0.x, pm.x, x, p0.y, pm.y);
    return remapLinear(pm.x, p2.x, x, pm.y, p2.y);
}

float evalCurve3Clamped(float x, const CurvePoint& p0, const CurvePoint& pm, const CurvePoint& p2)
{
    if (x < p0.x)
        return p0.y;
    if (x > p2.x)
        return p2.y;
    return evalCurve3(x, p0, pm, p2);
}

float evalCurve4(float x, const CurvePoint& p0, const CurvePoint& p1, const CurvePoint& p2,
                 const CurvePoint& p3)
{
    if (x < p1.x)
        return remapLinear(p0.x, p1.x, x, p0.y, p1.y);
    if (x < p2.x)
        return remapLinear(p1.x, p2.x, x, p1.y, p2.y);
    return remapLinear(p2.x, p3.x, x, p2.y, p3.y);
}

float evalCurve4Clamped(float x, const CurvePoint& p0, const CurvePoint& p1, const CurvePoint& p2,
                        const CurvePoint& p3)
{
    if (x < p0.x)
        return p0.y;
    if (x > p3.x)
        return p2.y;
    return evalCurve4(x, p0, p1, p2, p3);
}

float remapPercent(const float& lo, const float& hi, float percent, float strength)
{
    // Example: lo = 1, hi = 2, percent = 50 gives a factor of 1.5. Strength 50 then gives 1.25,
    // strength at or below 0 gives 1, and strength at or above 100 gives 1.5.
    const float factor = remapLinear(0.0f, 100.0f, percent, lo, hi);
    return remapClamped(0.0f, 100.0f, strength, 1.0f, factor);
}

std::string stripQuotes(const std::string& s)
{
    std::string out;
    // Only the double quote is dropped here; apostrophes stay, unlike in stripAllQuotes.
    std::copy_if(s.begin(), s.end(), std::back_inserter(out), [](char c) { return c != '"'; });
    return out;
}

std::string stripAllQuotes(const std::string& s)
{
    std::string out;
    std::copy_if(s.begin(), s.end(), std::back_inserter(out),
                 [](char c) { return c != '"' && c != '\''; });
    return out;
}

std::string formatScore(float value)
{
    if (std::isnan(value))
        return "0";
    // Held where a 64-bit integer still takes it.
    constexpr float kLargest = 9.0e18f;
    const float held = std::clamp(value, -kLargest, kLargest);
    // The cast truncates toward zero, so 12.9 shows 12 and -3.7 shows -3. Infinities were already
    // held at the bound by the clamp.
    return std::to_string(static_cast<long long>(held));
}

std::string fillPlaceholders(std::string text, const std::string& first, const std::string& second)
{
    // Both found in the text as written, so neither filling is searched for the other mark; the
    // later one is replaced first and the earlier one's place holds.
    const size_t one = text.find("%1");
    const size_t two = text.find("%2");
    const auto fill = [&text](size_t at, const std::string& with) {
        if (at != std::string::npos)
            text.replace(at, 2, with);
    };
    // Example: "%2 then %1" with first A and second B gives one = 8 and two = 0. So %1 is filled
    // first, then %2, giving "B then A".
    if (one != std::string::npos && two != std::string::npos && two < one) {
        fill(one, first);
        fill(two, second);
    } else {
        fill(two, second);
        fill(one, first);
    }
    return text;
}

std::string formatRaceTime(float seconds)
{
    // Extended precision, as the times have always been shown: 0.005f (held slightly below)
    // shows 4 ms, not the 5 a float product would round to.
    const long double t = seconds;
    // Minutes are the truncated product with this factor; seconds and milliseconds are what
    // remains after whole minutes, each truncated. Example: 125.5 gives m = 2, s = 5, ms = 500,
    // shown as 02'05.500.
    const int m = static_cast<int>(t * static_cast<long double>(0.016666668f));
    const int s = static_cast<int>(t - m * 60.0L);
    const int ms = static_cast<int>((t - m * 60.0L - s) * 1000.0L);

    std::string text;
    if (m < 10)
        text += "0";
    text += std::to_string(m);
    text += (s < 10) ? "'0" : "'";
    text += std::to_string(s);
    // Milliseconds are padded to three digits: 4 shows as .004 and 45 as .045.
    if (ms < 10)
        text += ".00";
    else if (ms < 100)
        text += ".0";
    else
        text += ".";
    text += std::to_string(ms);
    return text;
}

std::string formatWrappedText(std::string text, uint32_t* lineCounter)
{
    std::string result;
    result.reserve(text.size() + 1);
    for (char c : text) {
        if (c == ';') {
            if (lineCounter)
                ++*lineCounter;
            result += '\n';
        } else {
            result += c;
        }
    }
    // Example: the text ";" becomes a line break followed by "0", and the counter grows by one.
    if (result.size() == 1)
        result += '0';
    return result;
}
