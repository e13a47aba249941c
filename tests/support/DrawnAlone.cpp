/*
 * Measures how chosen scene objects show on screen. coverOf finds the pixels the objects cover by
 * drawing only them, once over a black background and once over a white one: a pixel that looks
 * the same in both is covered. drawnWithout draws the frame with the objects hidden. standOut
 * compares the median luminance of the covered pixels with that of a band around them, as a
 * contrast ratio. coverOf and drawnWithout restore the render queues, visibility, background and
 * overlay setting they change.
 */
#include "support/DrawnAlone.h"

#include "support/GameHarness.h"

#include <Ogre.h>

#include <algorithm>

namespace testsupport {

namespace {

// A render queue nothing of the game uses.
constexpr Ogre::uint8 kAlone = Ogre::RENDER_QUEUE_7;

}  // namespace

// The vector is taken by value so nth_element can reorder it. For an even size this gives the
// upper middle; an empty vector gives 0.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

int Cover::count() const { return static_cast<int>(std::count(on.begin(), on.end(), 1)); }

Ogre::Vector2 Cover::middle() const
{
    Ogre::Vector2 sum = Ogre::Vector2::ZERO;
    int n = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (at(x, y)) {
                sum += Ogre::Vector2(static_cast<float>(x), static_cast<float>(y));
                ++n;
            }
    // The mean position of the covered pixels, or (0, 0) when none are covered.
    return n ? sum / static_cast<float>(n) : sum;
}

Cover coverOf(GameHarness& game, const std::vector<Ogre::MovableObject*>& parts)
{
    Ogre::Viewport* viewport = game.window()->getViewport(0);
    Ogre::SceneManager* scene = viewport->getCamera()->getSceneManager();
    std::vector<Ogre::uint8> queues;
    for (Ogre::MovableObject* part : parts) {
        queues.push_back(part->getRenderQueueGroup());
        // Each original queue is saved, and every part moves to kAlone so the include mode below
        // draws only these parts.
        part->setRenderQueueGroup(kAlone);
    }
    const Ogre::ColourValue background = viewport->getBackgroundColour();
    const bool overlays = viewport->getOverlaysEnabled();
    scene->addSpecialCaseRenderQueue(kAlone);
    scene->setSpecialCaseRenderQueueMode(Ogre::SceneManager::SCRQM_INCLUDE);
    viewport->setOverlaysEnabled(false);
    std::vector<Screenshot> shots;
    // The parts' own pixels match in both renders, while the background pixels differ.
    for (const Ogre::ColourValue& colour : {Ogre::ColourValue::Black, Ogre::ColourValue::White}) {
        viewport->setBackgroundColour(colour);
        game.window()->update(false);
        shots.push_back(game.screenshot());
    }
    viewport->setBackgroundColour(background);
    viewport->setOverlaysEnabled(overlays);
    scene->clearSpecialCaseRenderQueues();
    scene->setSpecialCaseRenderQueueMode(Ogre::SceneManager::SCRQM_EXCLUDE);
    // The parts' queues are restored in the same order they were saved.
    for (size_t i = 0; i < parts.size(); ++i)
        parts[i]->setRenderQueueGroup(queues[i]);

    Cover cover;
    cover.width = shots[0].width();
    cover.height = shots[0].height();
    cover.on.assign(static_cast<size_t>(cover.width) * cover.height, 0);
    for (int y = 0; y < cover.height; ++y)
        for (int x = 0; x < cover.width; ++x)
            cover.on[y * cover.width + x] = shots[0].at(x, y).near(shots[1].at(x, y), 2) ? 1 : 0;
    return cover;
}

Screenshot drawnWithout(GameHarness& game, const std::vector<Ogre::MovableObject*>& parts)
{
    std::vector<bool> shown;
    for (Ogre::MovableObject* part : parts) {
        shown.push_back(part->getVisible());
        part->setVisible(false);
    }
    game.window()->update(false);
    Screenshot shot = game.screenshot();
    for (size_t i = 0; i < parts.size(); ++i)
        parts[i]->setVisible(shown[i]);
    return shot;
}

double StandOut::contrast() const
{
    // Example: inside 0.6 and outside 0.1 give 0.65 / 0.15, about 4.33; the ratio is at least 1
    // whichever side is brighter.
    return (std::max(inside, outside) + 0.05) / (std::min(inside, outside) + 0.05);
}

std::ostream& operator<<(std::ostream& out, const StandOut& s)
{
    return out << s.inside << " (" << s.pixels << " px) against " << s.outside << " around (" << s.around
               << " px): " << s.contrast() << ":1";
}

StandOut standOut(const Screenshot& shot, const Cover& cover, int band)
{
    std::vector<double> inside, around;
    for (int y = 0; y < cover.height; ++y)
        for (int x = 0; x < cover.width; ++x) {
            const double l = luminance(shot.at(x, y));
            if (cover.at(x, y)) {
                inside.push_back(l);
                continue;
            }
            // An uncovered pixel joins `around` when any pixel in the square of side 2 * band + 1
            // around it is covered; the search stops at the first hit.
            bool near = false;
            for (int dy = -band; dy <= band && !near; ++dy)
                for (int dx = -band; dx <= band && !near; ++dx)
                    near = cover.at(x + dx, y + dy);
            if (near)
                around.push_back(l);
        }
    StandOut s;
    s.pixels = static_cast<int>(inside.size());
    s.around = static_cast<int>(around.size());
    // Medians keep a few odd pixels from moving the result.
    s.inside = median(inside);
    s.outside = median(around);
    return s;
}

}  // namespace testsupport
