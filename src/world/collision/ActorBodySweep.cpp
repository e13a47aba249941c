/*
 * Keeps the broad-phase squares in a vector sorted by centre x, with at_ giving each item's index
 * in that vector so that move and remove find their square without a search. build sorts from
 * scratch. insert, move and remove restore the order by swapping neighbours, and each swap
 * rewrites at_ for both squares it touches, so the two vectors stay in step. near binary-searches
 * the strip of x that the box, widened by the widest reach, can cover, then tests each square in
 * that strip against the box.
 */
#include "world/collision/ActorBodySweep.h"

#include <algorithm>
#include <cmath>

void ActorBodySweep::build(const std::vector<Square>& squares)
{
    squares_ = squares;
    std::sort(squares_.begin(), squares_.end(), [](const Square& a, const Square& b) { return a.x < b.x; });
    // Marks every item from an earlier build as not held. at_ keeps its size and only grows.
    std::fill(at_.begin(), at_.end(), UINT32_MAX);
    widest_ = 0.0f;
    for (size_t i = 0; i < squares_.size(); ++i) {
        const uint32_t item = squares_[i].item;
        if (item >= at_.size())
            at_.resize(item + 1, UINT32_MAX);
        at_[item] = static_cast<uint32_t>(i);
        // widest_ is rebuilt from zero here, so a build is the only place where it can shrink.
        widest_ = std::max(widest_, squares_[i].reach);
    }
}

void ActorBodySweep::swap(size_t a, size_t b)
{
    std::swap(squares_[a], squares_[b]);
    // After the exchange, both items' places are rewritten, so at_ stays true for every square.
    at_[squares_[a].item] = static_cast<uint32_t>(a);
    at_[squares_[b].item] = static_cast<uint32_t>(b);
}

void ActorBodySweep::settle(size_t i)
{
    const float x = squares_[i].x;
    // Comparisons are strict, so equal x never swap. A square that moved left finds nothing to do
    // in the second loop.
    for (; i > 0 && squares_[i - 1].x > x; --i)
        swap(i - 1, i);
    for (; i + 1 < squares_.size() && squares_[i + 1].x < x; ++i)
        swap(i, i + 1);
}

void ActorBodySweep::insert(const Square& square)
{
    if (square.item >= at_.size())
        at_.resize(square.item + 1, UINT32_MAX);
    // The new square's place is recorded as the end before it is pushed, so settle's swaps keep
    // at_ right from there.
    at_[square.item] = static_cast<uint32_t>(squares_.size());
    squares_.push_back(square);
    widest_ = std::max(widest_, square.reach);
    settle(squares_.size() - 1);
}

void ActorBodySweep::remove(uint32_t item)
{
    if (!holds(item))
        return;
    // Bubbles the square to the back one swap at a time. This keeps every later square in x order
    // with a correct at_, at a cost of one swap per square after it.
    for (size_t i = at_[item]; i + 1 < squares_.size(); ++i)
        swap(i, i + 1);
    squares_.pop_back();
    at_[item] = UINT32_MAX;
}

bool ActorBodySweep::move(uint32_t item, float x, float z, float reach)
{
    if (!holds(item))
        return false;
    Square& s = squares_[at_[item]];
    s.x = x;
    s.z = z;
    s.reach = reach;
    // A shrinking reach leaves widest_ larger than needed. That only widens the strip near walks,
    // never narrows it.
    widest_ = std::max(widest_, reach);
    // A body moves a little in a tick: it passes few others along x.
    settle(at_[item]);
    return true;
}

void ActorBodySweep::near(const Ogre::Vector3& min, const Ogre::Vector3& max, std::vector<uint32_t>& items) const
{
    // A box with a non-finite side gives every held item.
    if (!std::isfinite(min.x) || !std::isfinite(min.z) || !std::isfinite(max.x) || !std::isfinite(max.z)) {
        for (const Square& s : squares_)
            items.push_back(s.item);
        return;
    }
    // Wider than the rounding of a centre plus or minus its reach, so a square that the exact
    // test takes is never left out.
    const float far = std::max({std::fabs(min.x), std::fabs(max.x), std::fabs(min.z), std::fabs(max.z)});
    const float slack = 1e-3f + 1e-5f * (far + widest_);
    // For example, with min.x 10, max.x 20 and widest_ 5, slack is about 0.00125 and the strip
    // runs from about 4.99875 to 25.00125. A centre outside it cannot reach the box, because no
    // reach exceeds widest_.
    const float left = min.x - widest_ - slack, right = max.x + widest_ + slack;
    auto s = std::lower_bound(squares_.begin(), squares_.end(), left,
                              [](const Square& a, float x) { return a.x < x; });
    for (; s != squares_.end() && s->x <= right; ++s) {
        const float r = s->reach + slack;
        // Each square is tested with its own reach plus slack, on x and z only. The box's y is not
        // looked at.
        if (s->x + r >= min.x && s->x - r <= max.x && s->z + r >= min.z && s->z - r <= max.z)
            items.push_back(s->item);
    }
}
