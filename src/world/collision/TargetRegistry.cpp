/*
 * Keeps a growable table of target slots and answers searches over it: a team within range, an
 * enemy the searcher's radar detects, the nearest detectable enemy, and the first slot near a
 * point that a caller's predicate accepts. Each search has a plain scan in slot order. While a
 * hold is taken, places() lazily builds a grid of ground places for each team, and the find
 * functions visit only nearby cells while keeping the lowest matching slot, so they return the
 * scan's answer. Debug builds assert that the two agree. mPlacesBuilt is cleared when slots grow,
 * are added, or the hold changes.
 */
#include "world/collision/TargetRegistry.h"

#include "core/Utilities.h"
#include "definitions/goParams.h"
#include "world/objects/GameObjectData.h"

#include <OgreEntity.h>
#include <OgreMath.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace {

float squared(float v)
{
    return Ogre::Math::Pow(v, 2.0f);
}

// Ignores height, since only ground places are compared.
float horizontalSquaredDistance(const Ogre::Vector3& a, const Ogre::Vector3& b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// A team this small is tried slot by slot.
constexpr size_t kListedTeam = 24;
// Wider than the rounding of any distance or cell edge, so a search never misses a cell that holds
// a slot within its reach.
float padFor(float reach, const Ogre::Vector3& centre)
{
    // Grows with the magnitudes involved. For example, reach 100 at centre x 1000, z -500 gives
    // 0.001 + 0.0001 * 1600 = 0.161.
    return 1e-3f + 1e-4f * (reach + std::abs(centre.x) + std::abs(centre.z));
}

// Grid cells and horizontal distances need only x and z. The full check also covers y, because the
// 3D distances used by findBest need it.
bool finiteOnGround(const Ogre::Vector3& p) { return std::isfinite(p.x) && std::isfinite(p.z); }
bool finite(const Ogre::Vector3& p) { return finiteOnGround(p) && std::isfinite(p.y); }

}  // namespace

// Starts with kInitialSlots default entries, all free.
TargetRegistry::TargetRegistry() : mEntries(kInitialSlots) {}

// Takes the lowest free slot. When none is free, the first slot that grow() appends is used.
uint32_t TargetRegistry::findFreeSlot()
{
    for (uint32_t i = 0; i < mEntries.size(); ++i)
        if (mEntries[i].free == 1)
            return i;
    return grow();
}

uint32_t TargetRegistry::grow()
{
    const uint32_t n = getNumEntries();
    // For example, 50 slots become 76 and 50 is returned. The resize may reallocate, so references
    // into mEntries do not survive it, and the grid must be rebuilt.
    mEntries.resize(n + n / 2 + 1);
    mPlacesBuilt = false;
    return n;
}

uint32_t TargetRegistry::add(Ogre::SceneNode* node, Ogre::Entity* entity, GameObjectData* owner, goParams* definition,
                             uint32_t subObjectNumber, uint8_t subObjectFlag)
{
    const uint32_t slot = findFreeSlot();
    TargetEntry& e = mEntries[slot];
    e.free = 0;
    e.node = node;
    e.active = 1;
    e.definition = definition;
    e.ownerData = owner;
    e.entity = entity;
    e.spare = 0;
    e.targeted = 0;
    e.missileWarning = 0;
    e.subObjectFlag = subObjectFlag;
    e.subObjectNumber = subObjectNumber;
    // The next held search rebuilds the grid so that the new slot is included.
    mPlacesBuilt = false;
    return slot;
}

void TargetRegistry::remove(uint32_t slot)
{
    // Out-of-range slots are ignored. The grid is kept, because the reset entry is free and every
    // grid search skips it.
    if (slot < mEntries.size())
        mEntries[slot] = TargetEntry();
}

bool TargetRegistry::inUse(uint32_t slot) const
{
    return slot < mEntries.size() && mEntries[slot].free == 0 && mEntries[slot].active == 1;
}

goParams* TargetRegistry::getParams(uint32_t slot) const
{
    return inUse(slot) ? mEntries[slot].definition : nullptr;
}

Ogre::Vector3 TargetRegistry::getPosition(uint32_t slot) const
{
    // Slots not in use, and slots without a node, give the origin.
    if (!inUse(slot) || !mEntries[slot].node)
        return Ogre::Vector3::ZERO;
    return mEntries[slot].node->_getDerivedPosition();
}

Ogre::Vector3 TargetRegistry::getAimPoint(uint32_t slot) const
{
    if (!inUse(slot) || !mEntries[slot].node)
        return Ogre::Vector3::ZERO;
    const Ogre::Entity* body = mEntries[slot].entity;
    if (!body || !body->isInScene())
        return getPosition(slot);
    // A box that is not finite falls back to the node's position.
    const Ogre::AxisAlignedBox box = body->getWorldBoundingBox(true);
    return box.isFinite() ? box.getCenter() : getPosition(slot);
}

void TargetRegistry::setTargeted(uint32_t slot)
{
    if (inUse(slot))
        mEntries[slot].targeted = 1;
}

bool TargetRegistry::isInRange(uint32_t slot, const Ogre::Vector3& centre, float range) const
{
    // The test is strict, and squaring makes a negative range act like its absolute value. A NaN
    // range never matches.
    return inUse(slot) && getPosition(slot).squaredDistance(centre) < squared(range);
}

bool TargetRegistry::isEnemy(const TargetEntry& e, int32_t ownTeam) const
{
    // Without an owner, an entry is never an enemy. Team 0 counts as neutral.
    if (!e.ownerData)
        return false;
    const int32_t team = static_cast<int32_t>(e.ownerData->team);
    return team != ownTeam && team != 0;
}

bool TargetRegistry::scanEnemyInRange(uint32_t& slot, const uint32_t* searcherSlot, int32_t ownTeam,
                                      const Ogre::Vector3& centre, float range, bool useExclusion,
                                      uint32_t excludedSlot) const
{
    // Runs in slot order and returns at the first match, so it yields the lowest qualifying slot.
    // The grid searches must reproduce this.
    for (uint32_t i = 0; i < mEntries.size(); ++i) {
        if (!inUse(i) || (useExclusion && i == excludedSlot) || !isEnemy(mEntries[i], ownTeam))
            continue;
        if (isInRange(i, centre, range) && canDetect(searcherSlot, i)) {
            slot = i;
            return true;
        }
    }
    return false;
}

bool TargetRegistry::scanTeamInRange(uint32_t& slot, int32_t team, const Ogre::Vector3& centre, float range) const
{
    for (uint32_t i = 0; i < mEntries.size(); ++i) {
        const TargetEntry& e = mEntries[i];
        if (inUse(i) && e.ownerData && static_cast<int32_t>(e.ownerData->team) == team && isInRange(i, centre, range)) {
            slot = i;
            return true;
        }
    }
    return false;
}

bool TargetRegistry::findNeutralInRange(uint32_t& slot, const Ogre::Vector3& centre, float range) const
{
    // Neutral is team 0.
    return findTeamInRange(slot, 0, centre, range);
}

bool TargetRegistry::canDetect(const uint32_t* searcherSlot, uint32_t candidateSlot) const
{
    // With no searcher, nothing is detected, so enemy searches with a null searcherSlot find
    // nothing.
    if (!searcherSlot)
        return false;
    const goParams* searcher = getParams(*searcherSlot);
    const goParams* candidate = getParams(candidateSlot);
    if (!searcher || !candidate)
        return false;
    // A candidate whose stealth is below the searcher's resolution is seen at any distance.
    // Otherwise the reach comes from remapLinear, bounded by 0.5 and 3 times the searcher's
    // RadarRange.
    if (candidate->RadarStealth < searcher->TgtStealthRes)
        return true;
    const float range = remapLinear(100.0f, 0.0f, candidate->RadarStealth - searcher->TgtStealthRes,
                                    0.5f * searcher->RadarRange, 3.0f * searcher->RadarRange);
    // Far beyond the resolution the line runs below zero; squaring would make it grow again.
    if (range < 0.0f)
        return false;
    // The test is inclusive here, unlike the strict test in isInRange.
    return getPosition(*searcherSlot).squaredDistance(getPosition(candidateSlot)) <= squared(range);
}

bool TargetRegistry::scanBest(uint32_t& slot, const uint32_t* searcherSlot, int32_t ownTeam,
                              const Ogre::Vector3& centre, uint32_t& bestSquaredDistance) const
{
    // The distance is kept truncated. For example, slot 3 at 10.7 stores 10. Slot 7 at 10.2 does
    // not replace it, because 10 > 10.2 is false. Slot 9 at 9.9 does replace it.
    bestSquaredDistance = 0;
    bool taken = false;  // a stored distance of 0 is a real candidate within 1 unit
    for (uint32_t i = 0; i < mEntries.size(); ++i) {
        if (!inUse(i) || !isEnemy(mEntries[i], ownTeam) || !canDetect(searcherSlot, i))
            continue;
        const float d2 = getPosition(i).squaredDistance(centre);
        if (!taken || static_cast<float>(bestSquaredDistance) > d2) {
            slot = i;
            bestSquaredDistance = saturatingU32(d2);
            taken = true;
        }
    }
    return taken;
}

bool TargetRegistry::scanFirstNear(uint32_t& slot, const Ogre::Vector3& centre, float squaredReach,
                                   const std::function<bool(uint32_t)>& accept) const
{
    for (uint32_t i = 0; i < mEntries.size(); ++i) {
        const TargetEntry& e = mEntries[i];
        // Tests the fields directly and adds the owner and node requirements.
        if (e.free || !e.active || !e.ownerData || !e.node)
            continue;
        if (horizontalSquaredDistance(centre, e.node->_getDerivedPosition()) < squaredReach && accept(i)) {
            slot = i;
            return true;
        }
    }
    return false;
}

// The grid is dropped only when take() reports it, which makes the next held search rebuild it.
void TargetRegistry::holdStill()
{
    // An inner hold keeps the grid: nothing has moved since the outer one.
    if (mHolds.take())
        mPlacesBuilt = false;
}

void TargetRegistry::release()
{
    // Dropping the grid here means a later hold never reuses places from before the targets moved.
    if (mHolds.give())
        mPlacesBuilt = false;
}

const TargetRegistry::Places* TargetRegistry::places() const
{
    // Returns null when no hold is taken, which sends every find function to its scan.
    if (!mHolds.held())
        return nullptr;
    if (!mPlacesBuilt)
        buildPlaces();
    return &mPlaces;
}

void TargetRegistry::buildPlaces() const
{
    // Team entries are kept and only their lists are emptied. A team with no slots left stays as
    // an empty list, because its columns are reset below.
    for (TeamPlaces& t : mPlaces.teams)
        t.slots.clear();
    mPlaces.loose.clear();
    for (uint32_t i = 0; i < mEntries.size(); ++i) {
        const TargetEntry& e = mEntries[i];
        if (!inUse(i) || !e.ownerData)
            continue;
        // Slots that cannot be placed go to loose, which every grid search tries one by one.
        if (!e.node || !finite(e.node->_getDerivedPosition())) {
            mPlaces.loose.push_back(i);
            continue;
        }
        const int32_t team = static_cast<int32_t>(e.ownerData->team);
        // Teams are appended in order of their lowest slot. Each team's slots stay ascending,
        // because i increases.
        auto t = std::find_if(mPlaces.teams.begin(), mPlaces.teams.end(),
                              [team](const TeamPlaces& known) { return known.team == team; });
        if (t == mPlaces.teams.end()) {
            mPlaces.teams.emplace_back();
            mPlaces.teams.back().team = team;
            t = mPlaces.teams.end() - 1;
        }
        t->slots.push_back(i);
    }
    for (TeamPlaces& t : mPlaces.teams) {
        t.columns = t.rows = 0;
        // A team of at most kListedTeam slots stays a list, with columns equal to 0.
        if (t.slots.size() <= kListedTeam)
            continue;
        float minX = std::numeric_limits<float>::max(), minZ = minX;
        float maxX = -minX, maxZ = -minX;
        for (uint32_t i : t.slots) {
            const Ogre::Vector3& p = mEntries[i].node->_getDerivedPosition();
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.z);
            maxZ = std::max(maxZ, p.z);
        }
        // About two slots a cell, and at most 256 cells a side.
        const float width = maxX - minX, depth = maxZ - minZ;
        const float n = static_cast<float>(t.slots.size());
        // For example, 100 slots over 200 by 100 give sqrt(20000 * 2 / 100) = 20, which makes 11
        // columns by 6 rows. If every slot sits on one point, the area floor and the 1e-3 minimum
        // give a single cell.
        float cell = std::sqrt(std::max(width * depth, 1e-6f) * 2.0f / n);
        cell = std::max({cell, width / 256.0f, depth / 256.0f, 1e-3f});
        // Overflowing extents leave columns at 0, so the team is searched as a list.
        if (!std::isfinite(cell) || !std::isfinite(width) || !std::isfinite(depth))
            continue;  // places too far apart to grid: a list
        t.minX = minX;
        t.minZ = minZ;
        t.inverseCell = 1.0f / cell;
        t.columns = std::min(1024, static_cast<int32_t>(width / cell) + 1);
        t.rows = std::min(1024, static_cast<int32_t>(depth / cell) + 1);
        // Counting sort. Each slot's cell is counted into cellStart[cell + 1].
        const size_t cells = static_cast<size_t>(t.columns) * static_cast<size_t>(t.rows);
        t.cellStart.assign(cells + 1, 0);
        t.cellOf.resize(t.slots.size());
        for (size_t k = 0; k < t.slots.size(); ++k) {
            const Ogre::Vector3& p = mEntries[t.slots[k]].node->_getDerivedPosition();
            t.cellOf[k] = static_cast<uint32_t>(row(t, p.z)) * static_cast<uint32_t>(t.columns) +
                          static_cast<uint32_t>(column(t, p.x));
            ++t.cellStart[t.cellOf[k] + 1];
        }
        // Prefix sums turn the counts into each cell's starting offset in cellSlots.
        for (size_t c = 0; c < cells; ++c)
            t.cellStart[c + 1] += t.cellStart[c];
        // In slot order, so each cell's slots stay ascending.
        t.cellSlots.resize(t.slots.size());
        for (size_t k = 0; k < t.slots.size(); ++k)
            t.cellSlots[t.cellStart[t.cellOf[k]]++] = t.slots[k];
        // The starts moved one cell on while filling; move them back.
        for (size_t c = cells; c > 0; --c)
            t.cellStart[c] = t.cellStart[c - 1];
        // After the shift, the slots of cell c are cellSlots[cellStart[c], cellStart[c + 1]).
        t.cellStart[0] = 0;
    }
    mPlacesBuilt = true;
}

int32_t TargetRegistry::column(const TeamPlaces& t, float x) const
{
    // Clamps into the grid, and NaN goes to 0. For example, with minX 0 and cell 20: x 45 gives 2,
    // x -5 gives 0, and x 1e9 gives columns - 1. Slots outside the built box therefore land in
    // border cells.
    const float f = std::floor((x - t.minX) * t.inverseCell);
    if (!(f > 0.0f))
        return 0;
    return f >= static_cast<float>(t.columns - 1) ? t.columns - 1 : static_cast<int32_t>(f);
}

int32_t TargetRegistry::row(const TeamPlaces& t, float z) const
{
    const float f = std::floor((z - t.minZ) * t.inverseCell);
    if (!(f > 0.0f))
        return 0;
    return f >= static_cast<float>(t.rows - 1) ? t.rows - 1 : static_cast<int32_t>(f);
}

template <typename Visit>
void TargetRegistry::visitSquare(const TeamPlaces& t, const Ogre::Vector3& centre, float reach, Visit&& visit) const
{
    // A list team hands over every slot.
    if (t.columns == 0) {
        for (uint32_t i : t.slots)
            if (!visit(i))
                return;
        return;
    }
    // The padded square is mapped to a clamped range of columns and rows.
    const float r = reach + padFor(reach, centre);
    const int32_t c0 = column(t, centre.x - r), c1 = column(t, centre.x + r);
    const int32_t r0 = row(t, centre.z - r), r1 = row(t, centre.z + r);
    for (int32_t z = r0; z <= r1; ++z) {
        // Cells are stored row by row, so one row's span from c0 to c1 is a single contiguous run
        // of cellSlots.
        const uint32_t base = static_cast<uint32_t>(z) * static_cast<uint32_t>(t.columns);
        for (uint32_t k = t.cellStart[base + static_cast<uint32_t>(c0)];
             k < t.cellStart[base + static_cast<uint32_t>(c1) + 1]; ++k)
            if (!visit(t.cellSlots[k]))
                return;
    }
}

bool TargetRegistry::findEnemyInRange(uint32_t& slot, const uint32_t* searcherSlot, int32_t ownTeam,
                                      const Ogre::Vector3& centre, float range, bool useExclusion,
                                      uint32_t excludedSlot) const
{
    const Places* p = places();
    // The scan is used when there is no grid, when the centre is off the ground grid, or when the
    // range is NaN.
    if (!p || !finiteOnGround(centre) || std::isnan(range))
        return scanEnemyInRange(slot, searcherSlot, ownTeam, centre, range, useExclusion, excludedSlot);
    uint32_t best = UINT32_MAX;
    // Returns true so that visiting never stops early. Cells do not come in slot order, so the
    // lowest slot is found only by seeing them all.
    const auto consider = [&](uint32_t i) {
        // Filtering on i < best first skips the costlier range and radar checks for slots that
        // cannot win.
        if (i < best && !(useExclusion && i == excludedSlot) && isEnemyOf(i, ownTeam) && isInRange(i, centre, range) &&
            canDetect(searcherSlot, i))
            best = i;
        return true;
    };
    // Own and neutral teams are skipped, matching isEnemy. The absolute range is used because
    // isInRange squares it.
    for (const TeamPlaces& t : p->teams)
        if (t.team != ownTeam && t.team != 0)
            visitSquare(t, centre, std::abs(range), consider);
    // Loose slots are tried without regard to team. isEnemyOf filters them.
    for (uint32_t i : p->loose)
        consider(i);
#ifndef NDEBUG
    uint32_t scanned = UINT32_MAX;
    const bool found = scanEnemyInRange(scanned, searcherSlot, ownTeam, centre, range, useExclusion, excludedSlot);
    assert(found == (best != UINT32_MAX) && (!found || scanned == best) && "the grid finds what the scan finds");
#endif
    if (best == UINT32_MAX)
        return false;
    slot = best;
    return true;
}

bool TargetRegistry::findTeamInRange(uint32_t& slot, int32_t team, const Ogre::Vector3& centre, float range) const
{
    const Places* p = places();
    if (!p || !finiteOnGround(centre) || std::isnan(range))
        return scanTeamInRange(slot, team, centre, range);
    uint32_t best = UINT32_MAX;
    const auto consider = [&](uint32_t i) {
        const TargetEntry& e = mEntries[i];
        if (i < best && inUse(i) && e.ownerData && static_cast<int32_t>(e.ownerData->team) == team &&
            isInRange(i, centre, range))
            best = i;
        return true;
    };
    for (const TeamPlaces& t : p->teams)
        if (t.team == team)
            visitSquare(t, centre, std::abs(range), consider);
    for (uint32_t i : p->loose)
        consider(i);
#ifndef NDEBUG
    uint32_t scanned = UINT32_MAX;
    const bool found = scanTeamInRange(scanned, team, centre, range);
    assert(found == (best != UINT32_MAX) && (!found || scanned == best) && "the grid finds what the scan finds");
#endif
    if (best == UINT32_MAX)
        return false;
    slot = best;
    return true;
}

bool TargetRegistry::findBest(uint32_t& slot, const uint32_t* searcherSlot, int32_t ownTeam,
                              const Ogre::Vector3& centre, uint32_t& bestSquaredDistance) const
{
    const Places* p = places();
    // Loose slots cannot be reached by rings of cells, and the distance uses y, so the grid is
    // used only when there are no loose slots and the centre is finite on all three axes.
    if (p && p->loose.empty() && std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(centre.z)) {
        uint32_t found = slot, distance = 0;
        if (gridBest(*p, found, searcherSlot, ownTeam, centre, distance)) {
#ifndef NDEBUG
            uint32_t scanned = UINT32_MAX, scannedDistance = 0;
            const bool taken = scanBest(scanned, searcherSlot, ownTeam, centre, scannedDistance);
            assert(taken == (found != UINT32_MAX) && (!taken || (scanned == found && scannedDistance == distance)) &&
                   "the grid finds what the scan finds");
#endif
            // When nothing is found, distance is 0 and slot is left unchanged, as in scanBest.
            bestSquaredDistance = distance;
            if (found == UINT32_MAX)
                return false;
            slot = found;
            return true;
        }
    }
    // Also reached when gridBest declines because distances are too large.
    return scanBest(slot, searcherSlot, ownTeam, centre, bestSquaredDistance);
}

// The scan keeps a candidate until one lies nearer than its truncated squared distance, so it
// ends on the lowest slot among those whose truncated distance equals the least one's. Every
// slot nearer than that floor plus one is therefore gathered, ring by ring of cells round the
// centre, until the unvisited cells lie farther. False when the answer needs the scan (distances
// past exact float integers); found is UINT32_MAX when there is no candidate.
bool TargetRegistry::gridBest(const Places& p, uint32_t& found, const uint32_t* searcherSlot, int32_t ownTeam,
                              const Ogre::Vector3& centre, uint32_t& bestSquaredDistance) const
{
    // Below 2^24, float integers are exact, so comparing the truncated distance with float
    // distances behaves as it does in the scan.
    constexpr float kExactFloats = 16777215.0f;
    float least = std::numeric_limits<float>::infinity();
    uint32_t chosen = UINT32_MAX;
    uint32_t chosenFloor = 0;
    // least tracks the true minimum distance. chosen keeps the lowest slot among those with the
    // least floor. For example, visiting slot 4 at 10.6 and then slot 2 at 10.9 ends on slot 2,
    // just as the scan does.
    const auto consider = [&](uint32_t i) {
        if (!isEnemyOf(i, ownTeam) || !canDetect(searcherSlot, i))
            return;
        const float d2 = getPosition(i).squaredDistance(centre);
        const uint32_t floorD2 = saturatingU32(d2);
        if (d2 < least) {
            if (chosen == UINT32_MAX || floorD2 < chosenFloor || (floorD2 == chosenFloor && i < chosen)) {
                chosen = i;
                chosenFloor = floorD2;
            }
            least = d2;
        } else if (chosen != UINT32_MAX && floorD2 == chosenFloor && i < chosen) {
            chosen = i;
        }
    };
    for (const TeamPlaces& t : p.teams) {
        if (t.team == ownTeam || t.team == 0 || t.slots.empty())
            continue;
        if (t.columns == 0) {
            for (uint32_t i : t.slots)
                consider(i);
            continue;
        }
        // Rings grow from the centre's cell, which is clamped into the grid.
        const int32_t cc = column(t, centre.x), cr = row(t, centre.z);
        const float cell = 1.0f / t.inverseCell;
        for (int32_t k = 0;; ++k) {
            const int32_t c0 = cc - k, c1 = cc + k, r0 = cr - k, r1 = cr + k;
            for (int32_t z = std::max(r0, 0); z <= std::min(r1, t.rows - 1); ++z) {
                const bool edgeRow = z == r0 || z == r1;
                for (int32_t x = std::max(c0, 0); x <= std::min(c1, t.columns - 1); ++x) {
                    // Only the ring's border cells are new.
                    if (!edgeRow && x != c0 && x != c1) {
                        x = c1 - 1;  // the inside was visited on the rings before
                        continue;
                    }
                    const uint32_t c = static_cast<uint32_t>(z) * static_cast<uint32_t>(t.columns) +
                                       static_cast<uint32_t>(x);
                    for (uint32_t j = t.cellStart[c]; j < t.cellStart[c + 1]; ++j)
                        consider(t.cellSlots[j]);
                }
            }
            // Once a ring covers the whole grid, every cell has been visited.
            if (c0 <= 0 && r0 <= 0 && c1 >= t.columns - 1 && r1 >= t.rows - 1)
                break;
            // With no candidate yet, no distance bound exists, so the rings keep widening.
            if (chosen == UINT32_MAX)
                continue;
            // The nearest any unvisited slot can lie on the ground.
            const float inf = std::numeric_limits<float>::infinity();
            // These are distances from the centre to the ring's outer edges. A side already at the
            // grid border is infinite, because clamping put anything beyond it into visited cells.
            const float left = c0 <= 0 ? inf : centre.x - (t.minX + static_cast<float>(c0) * cell);
            const float right = c1 >= t.columns - 1 ? inf : t.minX + static_cast<float>(c1 + 1) * cell - centre.x;
            const float near = r0 <= 0 ? inf : centre.z - (t.minZ + static_cast<float>(r0) * cell);
            const float far = r1 >= t.rows - 1 ? inf : t.minZ + static_cast<float>(r1 + 1) * cell - centre.z;
            const float reach = std::min({left, right, near, far});
            const float clear = reach - padFor(reach + cell, centre) - 1e-4f * (std::abs(t.minX) + std::abs(t.minZ));
            const float bound = static_cast<float>(chosenFloor) + 1.0f;
            // Stops when every unvisited slot is farther than chosenFloor + 1, so none can tie or
            // beat it. For example, floor 10 gives a bound of 11, and clear 3.4 gives 11.56 >
            // 11.0011.
            if (clear > 0.0f && clear * clear > bound * (1.0f + 1e-4f))
                break;
        }
    }
    // At or beyond 2^24, the caller falls back to the scan.
    if (chosen != UINT32_MAX && !(least < kExactFloats))
        return false;
    found = chosen;
    bestSquaredDistance = chosen == UINT32_MAX ? 0 : chosenFloor;
    return true;
}

bool TargetRegistry::findFirstNear(uint32_t& slot, const Ogre::Vector3& centre, float squaredReach,
                                   const std::function<bool(uint32_t)>& accept) const
{
    const Places* p = places();
    // Without a grid, or with a centre not finite on the ground, the scan answers.
    if (!p || !finiteOnGround(centre))
        return scanFirstNear(slot, centre, squaredReach, accept);
    uint32_t best = UINT32_MAX;
    // A reach of zero, a negative reach or NaN matches nothing under the strict test, so no cells
    // are visited.
    if (squaredReach > 0.0f) {
        // accept is called only for slots within reach, in cell order rather than slot order.
        // Debug builds call it again through the scan, so it may see a slot more than once.
        const auto consider = [&](uint32_t i) {
            const TargetEntry& e = mEntries[i];
            if (i < best && e.node && horizontalSquaredDistance(centre, e.node->_getDerivedPosition()) < squaredReach &&
                accept(i))
                best = i;
            return true;
        };
        const float reach = std::sqrt(squaredReach);
        // Every team is searched, own and neutral included. Entries without a node are rejected
        // inside consider.
        for (const TeamPlaces& t : p->teams)
            visitSquare(t, centre, reach, consider);
        for (uint32_t i : p->loose)
            consider(i);
    }
#ifndef NDEBUG
    uint32_t scanned = UINT32_MAX;
    const bool found = scanFirstNear(scanned, centre, squaredReach, accept);
    assert(found == (best != UINT32_MAX) && (!found || scanned == best) && "the grid finds what the scan finds");
#endif
    if (best == UINT32_MAX)
        return false;
    slot = best;
    return true;
}
