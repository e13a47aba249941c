#pragma once
// Where things show in the window, read from its pixels: the window is drawn once as it stands and
// once with the things out of sight, and the pixels that differ are theirs (what stands in front
// of a thing hides it in both pictures). Their shadows are left out of both, so an outline is the
// body alone. Nothing of the game runs between the two pictures; the things show again after.
//
//   for (const Outline& o : outlinesOf(game, entitiesOf(enemy.getMainNode())))
//       if (o.contains(where)) ... o.width() ...
#include <OgreVector.h>

#include <vector>

namespace Ogre {
class Entity;
class SceneNode;
}

namespace testsupport {

class GameHarness;

// One connected patch of pixels that differ between the two pictures.
struct Outline {
    int pixels = 0;
    Ogre::Vector2 min = Ogre::Vector2(1e9f, 1e9f), max = Ogre::Vector2(-1e9f, -1e9f);  // inclusive
    float width() const { return pixels > 0 ? max.x - min.x + 1.0f : 0.0f; }
    float height() const { return pixels > 0 ? max.y - min.y + 1.0f : 0.0f; }
    // `p` lies within the patch's bounds, or within `slack` pixels of them.
    bool contains(const Ogre::Vector2& p, float slack = 2.0f) const
    {
        return p.x >= min.x - slack && p.x <= max.x + 1.0f + slack && p.y >= min.y - slack &&
               p.y <= max.y + 1.0f + slack;
    }
};

// The visible entities under `node` (its own and its children's, all the way down).
std::vector<Ogre::Entity*> entitiesOf(Ogre::SceneNode* node);

// The patches of the window that `hidden` covers, the biggest first; patches smaller than
// `minPixels` are left out (a pixel or two that blending changed).
std::vector<Outline> outlinesOf(GameHarness& game, const std::vector<Ogre::Entity*>& hidden, int minPixels = 4);

}  // namespace testsupport
