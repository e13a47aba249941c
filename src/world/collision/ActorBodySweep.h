#pragma once
// Squares across the ground (a centre and a reach along x and z) sorted along x: the broad phase
// of the actor bodies. The squares that may reach into a box are found by a binary search and a
// walk over the strip of x that the box and the widest square span, so a search costs the bodies
// near the box rather than every body, and a square that moves a little takes a few swaps.
#include <OgreVector.h>

#include <cstdint>
#include <vector>

class ActorBodySweep {
public:
    struct Square {
        float x = 0.0f, z = 0.0f;  // the centre
        float reach = 0.0f;        // nothing of the item stands farther from it along x or z
        uint32_t item = 0;         // the caller's number
    };

    // Holds these squares and no others. Every centre and reach must be a finite number, and
    // every item different.
    void build(const std::vector<Square>& squares);
    // Holds one more (an item not held; a finite square).
    void insert(const Square& square);
    // The item is no longer held (nothing when it was not).
    void remove(uint32_t item);
    // The held item's square is now this one (finite); false, with nothing changed, for an item
    // that is not held.
    bool move(uint32_t item, float x, float z, float reach);
    // Appends the held items whose squares may reach into the box (min, max) across the ground,
    // in no particular order: every one that does, and a few that miss it by a rounding. Every
    // item for a box that is not finite.
    void near(const Ogre::Vector3& min, const Ogre::Vector3& max, std::vector<uint32_t>& items) const;

    bool holds(uint32_t item) const { return item < at_.size() && at_[item] != UINT32_MAX; }
    size_t size() const { return squares_.size(); }

private:
    void swap(size_t a, size_t b);
    // Moves the square at i along the order to its place by x.
    void settle(size_t i);

    std::vector<Square> squares_;  // by x
    std::vector<uint32_t> at_;     // by item: its place in squares_, or UINT32_MAX
    float widest_ = 0.0f;          // no reach is greater (it only grows between builds)
};
