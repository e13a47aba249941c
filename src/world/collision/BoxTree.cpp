/*
 * Builds a bounding-volume tree stored in one vector in depth-first order. An inner node's first
 * child is stored right after it, and the index of its second child is kept in first. A leaf names
 * a run of order. Builder recurses over ranges of order, and nth_element partitions each range so
 * that both halves stay contiguous, which is why leaves can point into order. enterBox is the slab
 * test that the ray searches use to walk these nodes.
 */
#include "world/collision/BoxTree.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

using Ogre::Vector3;

struct Builder {
    const std::vector<Vector3>& boxMin;
    const std::vector<Vector3>& boxMax;
    std::vector<Vector3>& centre;
    float pad;
    std::vector<BoxTreeNode>& nodes;
    std::vector<uint32_t>& order;

    uint32_t build(uint32_t start, uint32_t end)
    {
        const uint32_t index = static_cast<uint32_t>(nodes.size());
        // The node is added before any recursion, so a parent always precedes its children. It is
        // always reached through nodes[index], never through a reference, because the children's
        // emplace_back may reallocate.
        nodes.emplace_back();
        // Starting at the float extremes lets the first makeFloor and makeCeil take the first
        // item's values.
        Vector3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
        Vector3 clo = lo, chi = hi;
        for (uint32_t i = start; i < end; ++i) {
            const uint32_t t = order[i];
            lo.makeFloor(boxMin[t]);
            hi.makeCeil(boxMax[t]);
            clo.makeFloor(centre[t]);
            chi.makeCeil(centre[t]);
        }
        nodes[index].min = lo - Vector3(pad);
        nodes[index].max = hi + Vector3(pad);
        const Vector3 spread = chi - clo;
        // A range whose centres all coincide becomes one leaf whatever its size.
        if (end - start <= 4 || spread.x + spread.y + spread.z <= 0.0f) {
            nodes[index].first = start;
            nodes[index].count = end - start;
            return index;
        }
        // Ties favour x, then y. Equal spreads along x and z, for example, split along x.
        const int axis = spread.x >= spread.y && spread.x >= spread.z ? 0 : (spread.y >= spread.z ? 1 : 2);
        // For example, with start 0 and end 10, mid is 5. nth_element puts the sixth-smallest
        // centre on the axis at order[5], with none greater before it and none smaller after it.
        const uint32_t mid = (start + end) / 2;
        std::nth_element(order.begin() + start, order.begin() + mid, order.begin() + end,
                         [&](uint32_t a, uint32_t b) { return centre[a][axis] < centre[b][axis]; });
        // The first child is built at once, so it gets index + 1. The ray search relies on this
        // when it enters step.item + 1.
        build(start, mid);
        const uint32_t second = build(mid, end);
        // The node's own box still covers both halves, because it was set from the whole range
        // above.
        nodes[index].first = second;
        nodes[index].count = 0;
        return index;
    }
};

}  // namespace

void buildBoxTree(const std::vector<Vector3>& boxMin, const std::vector<Vector3>& boxMax, float pad,
                  std::vector<BoxTreeNode>& nodes, std::vector<uint32_t>& order, std::vector<Vector3>* centres)
{
    nodes.clear();
    // Only as many items as both box lists hold.
    const uint32_t count = static_cast<uint32_t>(std::min(boxMin.size(), boxMax.size()));
    order.resize(count);
    // order is reset to 0, 1, 2, … even when there are no items. In that case nodes stays empty.
    std::iota(order.begin(), order.end(), 0u);
    if (count == 0)
        return;
    std::vector<Vector3> own;
    // Without a caller's vector, a local one serves for this build only.
    std::vector<Vector3>& centre = centres ? *centres : own;
    centre.resize(count);
    Builder b{boxMin, boxMax, centre, pad, nodes, order};
    for (uint32_t t = 0; t < count; ++t)
        b.centre[t] = (boxMin[t] + boxMax[t]) * 0.5f;
    // This is a reservation only. The vector still grows if the tree needs more nodes.
    nodes.reserve(2 * count / 4 + 2);
    b.build(0, count);
}

bool enterBox(const Vector3& min, const Vector3& max, const Vector3& origin, const Vector3& direction, float& entry)
{
    // t0 starts at 0, so a ray that starts inside the box gets entry 0, and a box wholly behind
    // the origin fails the t0 > t1 test.
    float t0 = 0.0f;
    float t1 = std::numeric_limits<float>::infinity();
    for (int k = 0; k < 3; ++k) {
        // A ray parallel to a slab meets the box only when its origin already lies between that
        // slab's faces.
        if (direction[k] == 0.0f) {
            if (origin[k] < min[k] || origin[k] > max[k])
                return false;
            continue;
        }
        const float inverse = 1.0f / direction[k];
        // For example, with min.x 2, max.x 4, origin.x 0 and direction.x 2, a is 1 and b is 2.
        float a = (min[k] - origin[k]) * inverse;
        float b = (max[k] - origin[k]) * inverse;
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1)
            return false;
    }
    entry = t0;
    return true;
}
