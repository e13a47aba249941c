#pragma once
// Which pixels of the window some objects cover, and how they stand out from what lies around them.
//
//   const Screenshot shot = game.screenshot();             // the play's own picture first
//   const Cover cover = coverOf(game, parts);              // draws over the window
//   const StandOut s = standOut(shot, cover, 8);
//   EXPECT_GE(s.contrast(), 2.0);
#include "support/GameHarness.h"

#include <OgreVector.h>

#include <cstdint>
#include <ostream>
#include <vector>

namespace Ogre {
class MovableObject;
}

namespace testsupport {

// The window's pixels as one bit each.
struct Cover {
    int width = 0, height = 0;
    std::vector<uint8_t> on;
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && on[y * width + x]; }
    int count() const;
    // The mean place of the pixels covered; (0, 0) when none are.
    Ogre::Vector2 middle() const;
};

// Draws the scene again as it stands (no frame runs: nothing moves and no particle ages) with
// nothing but `parts` (opaque ones: entities), over a black and then a white background: the pixels
// alike in both are the ones the parts cover, whatever stands in front of them in the play. The
// window's own picture is drawn over: take it first.
Cover coverOf(GameHarness& game, const std::vector<Ogre::MovableObject*>& parts);

// The scene drawn again as it stands (as coverOf does) with `parts` hidden: what lies behind them.
// The window's own picture is drawn over: take it first.
Screenshot drawnWithout(GameHarness& game, const std::vector<Ogre::MovableObject*>& parts);

// The covered pixels of a picture against those within `band` pixels of them, as median relative
// luminances.
struct StandOut {
    int pixels = 0, around = 0;
    double inside = 0.0, outside = 0.0;
    // 1 for equal ones, 21 for black and white.
    double contrast() const;
};
std::ostream& operator<<(std::ostream& out, const StandOut& s);
StandOut standOut(const Screenshot& shot, const Cover& cover, int band);

// The middle of the values (0 for none): what a picture's pixels read, unmoved by a few odd ones.
double median(std::vector<double> v);

}  // namespace testsupport
