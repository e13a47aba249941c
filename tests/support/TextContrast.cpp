/*
 * Measures how far text drawn over a picture stands out, from screenshots of the harness window.
 * drawnWithOnly and drawnWithout make the shots: each hides root widgets or blanks one caption,
 * redraws, shoots and restores what it changed. textContrast finds the letter pixels in an area as
 * those near the text colour that differ from the shot without the text. It then compares their
 * median luminance with each pixel of a one-pixel ring two pixels out from the letters, read from
 * a third shot.
 */
#include "support/TextContrast.h"

#include "support/DrawnAlone.h"

#include <MyGUI.h>
#include <OgreRenderWindow.h>

#include <algorithm>

namespace testsupport {

void drawnWithOnly(GameHarness& game, const std::vector<const MyGUI::Widget*>& keep, Screenshot& shown,
                   Screenshot& picture)
{
    // Redrawn without a buffer swap before each shot, so the shot holds the widgets' visibility as
    // it stands at that moment.
    game.window()->update(false);
    shown = game.screenshot();
    std::vector<MyGUI::Widget*> hidden;
    // Only root widgets are hidden, and their children go with them. Only those that were visible
    // and not kept are recorded, so the loop below brings back exactly what was shown.
    MyGUI::EnumeratorWidgetPtr roots = game.gui()->getEnumerator();
    while (roots.next()) {
        MyGUI::Widget* widget = roots.current();
        if (widget->getVisible() && std::find(keep.begin(), keep.end(), widget) == keep.end()) {
            widget->setVisible(false);
            hidden.push_back(widget);
        }
    }
    game.window()->update(false);
    picture = game.screenshot();
    for (MyGUI::Widget* widget : hidden)
        widget->setVisible(true);
}

std::ostream& operator<<(std::ostream& out, const TextContrast& c)
{
    return out << c.letters << " letter px in (" << c.box.left << ", " << c.box.top << ", " << c.box.width << " x "
               << c.box.height << "), " << c.around << " px around: " << c.tenth << ":1 for nine in ten of them, "
               << c.median << ":1 at their median";
}

TextContrast textContrast(const Screenshot& shown, const Screenshot& picture, const Screenshot& aroundShot,
                          const Rgb& colour, const MyGUI::IntCoord& area)
{
    const int w = shown.width(), h = shown.height();
    Cover letters;
    letters.width = w;
    letters.height = h;
    letters.on.assign(static_cast<size_t>(w) * h, 0);
    TextContrast c;
    // The bounds start inverted and stay so until a letter pixel is found; with none, the early
    // return below leaves `box` unset.
    int minX = w, minY = h, maxX = -1, maxY = -1;
    std::vector<double> inside;
    for (int y = std::max(0, area.top); y < std::min(h, area.bottom()); ++y)
        for (int x = std::max(0, area.left); x < std::min(w, area.right()); ++x) {
            const Rgb p = shown.at(x, y);
            // A pixel counts as a letter only when the text changed it, compared with the shot
            // without the text, and it is close to the text colour.
            if (p.near(picture.at(x, y), 10) || !p.near(colour, 32))
                continue;
            letters.on[static_cast<size_t>(y) * w + x] = 1;
            inside.push_back(luminance(p));
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    c.letters = static_cast<int>(inside.size());
    if (c.letters == 0)
        return c;
    c.box = MyGUI::IntCoord(minX, minY, maxX - minX + 1, maxY - minY + 1);
    const double lit = median(inside);
    // Contrast ratio, the brighter luminance plus 0.05 over the darker plus 0.05: 1.0 against 0.0
    // gives 1.05 / 0.05 = 21:1, and equal values give 1:1.
    auto against = [&](double l) { return (std::max(lit, l) + 0.05) / (std::min(lit, l) + 0.05); };
    // Whether a letter pixel lies within `reach` pixels of (x, y), side or corner.
    auto within = [&](int x, int y, int reach) {
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                if (letters.at(x + dx, y + dy))
                    return true;
        return false;
    };
    std::vector<double> around;
    // With reach 2 and edge 1, a band pixel lies within 2 pixels of some letter pixel but not
    // within 1. The scan widens the letters' box by `reach` on each side, clipped to the
    // screenshot.
    const int reach = kLetterEdge + kAroundLetters;
    for (int y = std::max(0, minY - reach); y <= std::min(h - 1, maxY + reach); ++y)
        for (int x = std::max(0, minX - reach); x <= std::min(w - 1, maxX + reach); ++x)
            if (within(x, y, reach) && !within(x, y, kLetterEdge))
                around.push_back(against(luminance(aroundShot.at(x, y))));
    c.around = static_cast<int>(around.size());
    c.median = median(around);
    std::sort(around.begin(), around.end());
    // With the band sorted from lowest, index size/10 skips the lowest tenth: with 50 band pixels
    // it takes index 5, leaving out the five lowest.
    c.tenth = around.empty() ? 0.0 : around[around.size() / 10];
    return c;
}

Screenshot drawnWithout(GameHarness& game, MyGUI::TextBox* words)
{
    // An empty caption, not a hidden widget: the words' own skin and children stay as drawn.
    const MyGUI::UString caption = words->getCaption();
    words->setCaption("");
    game.window()->update(false);
    Screenshot without = game.screenshot();
    // The caption goes back and the window is redrawn, so what the next shot sees is as it was
    // before the call.
    words->setCaption(caption);
    game.window()->update(false);
    return without;
}

}  // namespace testsupport
