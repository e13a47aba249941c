/*
 * Finds where given entities show in the window by drawing it twice, once as it stands and once
 * with them hidden, and treating the pixels that differ as theirs. entitiesOf gathers the visible
 * entities of a node's subtree. outlinesOf turns their shadows off for both pictures and restores
 * visibility and shadow flags afterwards. It then marks each pixel with any channel changed beyond
 * the tolerance, and flood-fills the marks into patches that touch at a side or a corner. Patches
 * too small are dropped, and the rest come back largest first.
 */
#include "support/ScreenOutline.h"

#include "support/GameHarness.h"

#include <Ogre.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace testsupport {

namespace {

// A channel that moves more than this is a changed pixel: far above what drawing the same scene
// twice leaves, far below a body against the ground.
constexpr int kTolerance = 10;

// Draws the current scene again without swapping the window's buffers, then takes its picture.
Screenshot drawAgain(GameHarness& game)
{
    game.window()->update(false);
    return game.screenshot();
}

}  // namespace

std::vector<Ogre::Entity*> entitiesOf(Ogre::SceneNode* node)
{
    std::vector<Ogre::Entity*> out;
    if (!node)
        return out;
    for (Ogre::MovableObject* o : node->getAttachedObjects())
        if (auto* e = dynamic_cast<Ogre::Entity*>(o); e && e->getVisible())
            out.push_back(e);
    for (Ogre::Node* child : node->getChildren()) {
        // Depth first: a node's own entities come before those of its children.
        const std::vector<Ogre::Entity*> below = entitiesOf(static_cast<Ogre::SceneNode*>(child));
        out.insert(out.end(), below.begin(), below.end());
    }
    return out;
}

std::vector<Outline> outlinesOf(GameHarness& game, const std::vector<Ogre::Entity*>& hidden, int minPixels)
{
    std::vector<std::pair<Ogre::Entity*, bool>> shadows;
    for (Ogre::Entity* e : hidden) {
        // The flag is saved before clearing so that the loop after the second picture can restore
        // it exactly.
        shadows.emplace_back(e, e->getCastShadows());
        e->setCastShadows(false);
    }
    // Shadows are already off here, so the two pictures differ only by the bodies themselves.
    const Screenshot shown = drawAgain(game);
    for (Ogre::Entity* e : hidden)
        e->setVisible(false);
    const Screenshot without = drawAgain(game);
    for (Ogre::Entity* e : hidden)
        e->setVisible(true);
    for (const auto& [e, cast] : shadows)
        e->setCastShadows(cast);

    const int w = shown.width(), h = shown.height();
    std::vector<char> changed(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb a = shown.at(x, y), b = without.at(x, y);
            // For example, a red channel of 120 against 131 differs by 11 and marks the pixel,
            // while 120 against 130 does not.
            changed[static_cast<size_t>(y) * w + x] =
                std::abs(a.r - b.r) > kTolerance || std::abs(a.g - b.g) > kTolerance || std::abs(a.b - b.b) > kTolerance;
        }
    // Patches of changed pixels touching side or corner.
    std::vector<Outline> out;
    std::vector<int> stack;
    for (int start = 0; start < w * h; ++start) {
        if (!changed[start])
            continue;
        Outline o;
        // Each pixel is unmarked when it is pushed, so it is counted in only one patch.
        changed[start] = 0;
        stack.assign(1, start);
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            const int x = at % w, y = at / w;
            ++o.pixels;
            // min and max start at ±1e9, so the first pixel sets both bounds.
            o.min.makeFloor(Ogre::Vector2(static_cast<float>(x), static_cast<float>(y)));
            o.max.makeCeil(Ogre::Vector2(static_cast<float>(x), static_cast<float>(y)));
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h || !changed[static_cast<size_t>(ny) * w + nx])
                        continue;
                    changed[static_cast<size_t>(ny) * w + nx] = 0;
                    stack.push_back(ny * w + nx);
                }
        }
        // With the default of 4, a patch of 3 pixels is dropped.
        if (o.pixels >= minPixels)
            out.push_back(o);
    }
    std::sort(out.begin(), out.end(), [](const Outline& a, const Outline& b) { return a.pixels > b.pixels; });
    return out;
}

}  // namespace testsupport
