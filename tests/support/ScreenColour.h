#pragma once
// What colour a part of the window shows, as a player tells colours apart: by hue, read from the
// saturated pixels only (grey ground, white glare and dark shade say nothing about a colour).
//
//   const ScreenColour seen = colourAround(shot, where, 12.0f);
//   if (seen.pixels >= 20 && hueDistance(seen.hue, hueOf(ballColour)) <= 30.0) ...
#include <OgreVector.h>

namespace Ogre {
class AxisAlignedBox;
class Camera;
struct ColourValue;
}

namespace testsupport {

class Screenshot;
struct Rgb;

// Hue in degrees (0 to 360, 0 red, 120 green, 240 blue); saturation and value 0 to 1.
struct Hsv {
    double h = 0.0, s = 0.0, v = 0.0;
};
Hsv toHsv(const Rgb& c);
double hueOf(const Ogre::ColourValue& c);
// Degrees between two hues round the colour wheel: 0 to 180.
double hueDistance(double a, double b);

// Which pixels count as coloured.
struct SaturatedPixels {
    double minSaturation = 0.35;
    double minValue = 0.15;
};

// The mean colour of a region's saturated pixels.
struct ScreenColour {
    int pixels = 0;           // saturated pixels in the region
    int total = 0;            // pixels of the region inside the window
    double hue = 0.0;         // their mean hue round the wheel, degrees; 0 with none
    double saturation = 0.0;  // their mean saturation
    // How alike their hues are: 1 when all are the same, near 0 for hues all round the wheel.
    double agreement = 0.0;
};

// Over the pixels of the rectangle (the part inside the window).
ScreenColour colourIn(const Screenshot& shot, int x, int y, int w, int h, const SaturatedPixels& which = {});
// Over the pixels of the circle of `radius` around `centre`.
ScreenColour colourAround(const Screenshot& shot, const Ogre::Vector2& centre, float radius,
                          const SaturatedPixels& which = {});

// Where a world box shows in a window of w x h pixels seen through `camera`: the rectangle round
// its eight corners' images, in pixels. False when a corner is behind the camera.
bool screenRect(Ogre::Camera* camera, const Ogre::AxisAlignedBox& box, int w, int h, Ogre::Vector2& min,
                Ogre::Vector2& max);

}  // namespace testsupport
