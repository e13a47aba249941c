/*
 * Reads colours off a screenshot as hues: HSV conversion, a distance round the colour wheel, and a
 * circular mean of hue over a rectangle or circle of pixels. colourIn and colourAround both go
 * through average, which clips the region to the shot, filters it with a predicate, and sums a
 * unit vector for each saturated pixel's hue. screenRect projects a world box's corners into
 * window pixels.
 */
#include "support/ScreenColour.h"

#include "support/GameHarness.h"

#include <Ogre.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace testsupport {

namespace {

double hueFrom(double r, double g, double b, double max, double chroma)
{
    // Grey has no hue, so 0 is returned.
    if (chroma <= 0.0)
        return 0.0;
    double h = 0.0;
    if (max == r)
        h = std::fmod((g - b) / chroma, 6.0);
    else if (max == g)
        h = (b - r) / chroma + 2.0;
    else
        h = (r - g) / chroma + 4.0;
    h *= 60.0;
    return h < 0.0 ? h + 360.0 : h;
}

// Averages the hues of the saturated pixels that `inside` admits within the rectangle.
ScreenColour average(const Screenshot& shot, int x, int y, int w, int h, const SaturatedPixels& which,
                     const std::function<bool(int, int)>& inside)
{
    ScreenColour out;
    double sx = 0.0, sy = 0.0, sat = 0.0;
    // The rectangle is clipped to the shot, so total counts only pixels inside the window that
    // `inside` admits.
    for (int py = std::max(y, 0); py < std::min(y + h, shot.height()); ++py)
        for (int px = std::max(x, 0); px < std::min(x + w, shot.width()); ++px) {
            if (!inside(px, py))
                continue;
            ++out.total;
            const Hsv c = toHsv(shot.at(px, py));
            if (c.s < which.minSaturation || c.v < which.minValue)
                continue;
            ++out.pixels;
            // Hues are averaged as unit vectors, so 350 and 10 average to 0 rather than 180.
            const double a = Ogre::Math::DegreesToRadians(static_cast<float>(c.h));
            sx += std::cos(a);
            sy += std::sin(a);
            sat += c.s;
        }
    // With no saturated pixels, hue, saturation and agreement stay 0 while total is still set.
    if (out.pixels == 0)
        return out;
    double hue = Ogre::Math::RadiansToDegrees(static_cast<float>(std::atan2(sy, sx)));
    out.hue = hue < 0.0 ? hue + 360.0 : hue;
    out.saturation = sat / out.pixels;
    // The mean vector's length: 1 when all hues agree, and 0 for two equal groups at 0 and 180.
    out.agreement = std::hypot(sx, sy) / out.pixels;
    return out;
}

}  // namespace

Hsv toHsv(const Rgb& c)
{
    // Value is the largest channel, and saturation is chroma over it; black gets saturation 0.
    const double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
    const double max = std::max({r, g, b}), min = std::min({r, g, b});
    const double chroma = max - min;
    return {hueFrom(r, g, b, max, chroma), max > 0.0 ? chroma / max : 0.0, max};
}

double hueOf(const Ogre::ColourValue& c)
{
    // The channels are used as they are, without the division by 255 that toHsv makes.
    const double r = c.r, g = c.g, b = c.b;
    const double max = std::max({r, g, b}), min = std::min({r, g, b});
    return hueFrom(r, g, b, max, max - min);
}

double hueDistance(double a, double b)
{
    // 350 and 10 give 340, folded to 20.
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

ScreenColour colourIn(const Screenshot& shot, int x, int y, int w, int h, const SaturatedPixels& which)
{
    return average(shot, x, y, w, h, which, [](int, int) { return true; });
}

ScreenColour colourAround(const Screenshot& shot, const Ogre::Vector2& centre, float radius,
                          const SaturatedPixels& which)
{
    const int x = static_cast<int>(std::floor(centre.x - radius)), y = static_cast<int>(std::floor(centre.y - radius));
    // The square starts at the floor of centre minus radius and has 2 spare pixels: centre x 10.3
    // with radius 3 gives x 7 and side 8, covering 7 to 14 around a circle reaching 13.3.
    const int side = static_cast<int>(std::ceil(2.0f * radius)) + 2;
    return average(shot, x, y, side, side, which, [&](int px, int py) {
        // A pixel belongs to the circle when its centre, offset by half a pixel, lies within the
        // radius.
        return Ogre::Vector2(px + 0.5f, py + 0.5f).squaredDistance(centre) <= radius * radius;
    });
}

bool screenRect(Ogre::Camera* camera, const Ogre::AxisAlignedBox& box, int w, int h, Ogre::Vector2& min,
                Ogre::Vector2& max)
{
    // A null or infinite box has no corners to project.
    if (!box.isFinite())
        return false;
    // The bounds start at opposite extremes so the first corner sets both; on a false return they
    // may hold a partial result.
    min = Ogre::Vector2(1e9f, 1e9f);
    max = Ogre::Vector2(-1e9f, -1e9f);
    const Ogre::Affine3& view = camera->getViewMatrix();
    for (const Ogre::Vector3& corner : box.getAllCorners()) {
        // The camera looks along its -z: a corner at or behind its plane has no image.
        if ((view * corner).z >= -camera->getNearClipDistance())
            return false;
        const Ogre::Vector2 p = toScreen(camera, corner, w, h);
        min.makeFloor(p);
        max.makeCeil(p);
    }
    return true;
}

}  // namespace testsupport
