#pragma once
// Reads the window dumps of the X tool `xwd` (true-colour visuals), so tests can look at the
// pixels of a real window.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3

    const uint8_t* pixel(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    // Share of pixels whose brightest channel exceeds the threshold.
    double fractionBrighterThan(int threshold) const;
};

// False when the data is not a true-colour XWD dump this reader understands.
bool parseXwd(const std::vector<uint8_t>& data, RgbImage& out);
// Dumps an X window (by id) with xwd and parses it.
bool captureWindow(const std::string& windowId, RgbImage& out);

// The pixels of a small box of a window around a point (empty when the window cannot be read).
std::vector<uint8_t> capturePatch(const std::string& windowId, int x, int y, int halfWidth = 12,
                                  int halfHeight = 5);
// Waits until the box around (x, y) shows something other than `before` and holds it over two
// looks in a row: what slid or faded in there has come to rest. Animated scenery must not show
// through the box. False when the seconds run out.
bool waitForPatchToSettle(const std::string& windowId, int x, int y, const std::vector<uint8_t>& before,
                          double seconds);

// The title screen waits for the player: the map shows and the "press enter" prompt, whose dark
// outline nothing else in the middle of the sky has, is drawn at the centre (not the splash logo
// fading out over the map).
bool titlePromptShown(const std::string& windowId);

// The menus of an 800x600 window, their selection on one of the upper items: the profile
// screen shows its "Quit", the main menu its two lowest items and no profile buttons.
bool profileScreenShown(const std::string& windowId);
bool mainMenuShown(const std::string& windowId);

}  // namespace testsupport
