#pragma once
// How words drawn over a picture stand out from what lies right around their letters.
//
//   Screenshot shown(0, 0, {}), picture(0, 0, {});
//   drawnWithOnly(game, {background}, shown, picture);      // as shown, then the picture alone
//   const TextContrast c = textContrast(shown, picture, white, caption->getAbsoluteCoord());
//   EXPECT_GE(c.tenth, 4.5);
#include "support/GameHarness.h"

#include <MyGUI_Types.h>

#include <ostream>
#include <vector>

namespace MyGUI {
class TextBox;
class Widget;
}

namespace testsupport {

// The window drawn as it stands (into `shown`), and again with every root widget of the GUI hidden
// but those of `keep` (into `picture`); nothing of the game runs between, and the widgets hidden
// are shown again after.
void drawnWithOnly(GameHarness& game, const std::vector<const MyGUI::Widget*>& keep, Screenshot& shown,
                   Screenshot& picture);

// The font's smoothed edge, where the letters' colour blends with what lies under them: pixels
// beyond those of the letters' own colour that still belong to the letters' drawn shape.
constexpr int kLetterEdge = 1;
// The band right outside that shape, what the letters are read against: an outline or a shadow
// the text draws there counts, and where it draws none the picture does.
constexpr int kAroundLetters = 1;

struct TextContrast {
    int letters = 0;      // pixels the text drew in its own colour
    int around = 0;       // pixels of the band around them (an outline counts)
    MyGUI::IntCoord box;  // round the letters
    double median = 0.0;  // the letters against the median pixel around them
    double tenth = 0.0;   // nine in ten of the pixels around stand at this or more against the letters
};
std::ostream& operator<<(std::ostream& out, const TextContrast& c);

// The letters are the pixels within `area` of `shown` near `colour` that differ from `picture`:
// a letter pixel over a picture of its own colour changes nothing and does not count; the pixels
// around it then do. The band around is read from `around` (`shown` itself, or the window drawn
// as shown but for the words' own letters, so that in small type a neighbouring letter is not
// taken for what the letters stand on). Each
// pixel of the band is compared with the letters' colour; the tenth of them that stand lowest are
// left out, so that a corner where two letters' edges meet does not decide.
TextContrast textContrast(const Screenshot& shown, const Screenshot& picture, const Screenshot& around,
                          const Rgb& colour, const MyGUI::IntCoord& area);

// The window drawn without the letters of the text box `words` and all else as it stands (an
// outline drawn by other widgets stays); nothing of the game runs, and the words come back after.
Screenshot drawnWithout(GameHarness& game, MyGUI::TextBox* words);

}  // namespace testsupport
