#pragma once
// The play's table of things that can be targeted, searched by team, range and radar detection.
// Slots are the handles AI records and guided projectiles keep for their target.
#include "world/collision/HoldScope.h"

#include <OgreVector.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace Ogre {
class Entity;
class SceneNode;
}
class GameObjectData;
class goParams;

// One slot; a fresh one is free with every other field 0 or null.
struct TargetEntry {
    uint8_t free = 1;
    Ogre::SceneNode* node = nullptr;  // its world position is the target position
    uint8_t active = 0;
    goParams* definition = nullptr;  // RadarRange, RadarStealth, TgtStealthRes
    GameObjectData* ownerData = nullptr;
    Ogre::Entity* entity = nullptr;  // the visible entity
    uint8_t spare = 0;
    uint8_t targeted = 0;        // a weapon locked on; cleared by the target's AI
    uint8_t missileWarning = 0;  // a guided missile homes on it; cleared by the target's AI
    uint8_t subObjectFlag = 0;
    uint32_t subObjectNumber = 0;
};

class TargetRegistry {
public:
    static constexpr uint32_t kInitialSlots = 50;

    TargetRegistry();

    uint32_t findFreeSlot();
    // Grows to n + n/2 + 1 slots, keeping the old ones in order; returns the old length n.
    uint32_t grow();
    uint32_t add(Ogre::SceneNode* node, Ogre::Entity* entity, GameObjectData* owner, goParams* definition,
                 uint32_t subObjectNumber, uint8_t subObjectFlag);
    void remove(uint32_t slot);

    // A slot in use is not free and active. Unknown slots are never in use.
    bool inUse(uint32_t slot) const;
    goParams* getParams(uint32_t slot) const;
    // World position of the slot's node; the origin for a slot not in use.
    Ogre::Vector3 getPosition(uint32_t slot) const;
    // Where a gun aims: the centre of the slot's visible body, which for a vehicle on the ground
    // lies above its node; the node's position when the slot has no body in the scene.
    Ogre::Vector3 getAimPoint(uint32_t slot) const;
    void setTargeted(uint32_t slot);
    // The slot is in use and its owner is an enemy of ownTeam (neither that team nor neutral).
    bool isEnemyOf(uint32_t slot, int32_t ownTeam) const { return inUse(slot) && isEnemy(mEntries[slot], ownTeam); }

    // In range means a squared distance strictly below range squared.
    bool isInRange(uint32_t slot, const Ogre::Vector3& centre, float range) const;
    // First enemy (neither ownTeam nor neutral) in range that the searcher detects.
    bool findEnemyInRange(uint32_t& slot, const uint32_t* searcherSlot, int32_t ownTeam,
                          const Ogre::Vector3& centre, float range, bool useExclusion, uint32_t excludedSlot) const;
    bool findTeamInRange(uint32_t& slot, int32_t team, const Ogre::Vector3& centre, float range) const;
    bool findNeutralInRange(uint32_t& slot, const Ogre::Vector3& centre, float range) const;
    // Radar detection of the candidate by the searcher; false unless both slots are in use.
    bool canDetect(const uint32_t* searcherSlot, uint32_t candidateSlot) const;
    // The nearest detectable enemy at any range; the squared distance is stored truncated and a
    // candidate must be nearer than that to replace the one taken (ties keep the lower slot).
    bool findBest(uint32_t& slot, const uint32_t* searcherSlot, int32_t ownTeam, const Ogre::Vector3& centre,
                  uint32_t& bestSquaredDistance) const;

    // From hold to release nothing moves a target (the play tick holds them while its AI searches
    // and while its pickups look for pickers), so the searches may find their candidates through a
    // grid of the targets' places by team instead of trying each slot; the results are the scan's.
    // The grid is built at the first search after the hold and again after a slot is added; a
    // removed slot stays in it and is skipped as not in use. Holds nest: the targets are let go at
    // the release that matches the first hold.
    void holdStill();
    void release();
    bool held() const { return mHolds.held(); }
    using StillTargets = HoldScope<TargetRegistry, &TargetRegistry::holdStill, &TargetRegistry::release>;
    // The first slot in use, with an owner and a node, whose horizontal squared distance from
    // centre is below squaredReach and that accept takes; the same slot as trying every entry in
    // order.
    bool findFirstNear(uint32_t& slot, const Ogre::Vector3& centre, float squaredReach,
                       const std::function<bool(uint32_t)>& accept) const;

    uint32_t getNumEntries() const { return static_cast<uint32_t>(mEntries.size()); }
    // The AI reads and clears the targeted and missile-warning bytes by index.
    std::vector<TargetEntry>& entries() { return mEntries; }
    const std::vector<TargetEntry>& entries() const { return mEntries; }

private:
    bool isEnemy(const TargetEntry& e, int32_t ownTeam) const;
    bool scanEnemyInRange(uint32_t& slot, const uint32_t* searcherSlot, int32_t ownTeam,
                          const Ogre::Vector3& centre, float range, bool useExclusion, uint32_t excludedSlot) const;
    bool scanTeamInRange(uint32_t& slot, int32_t team, const Ogre::Vector3& centre, float range) const;
    bool scanBest(uint32_t& slot, const uint32_t* searcherSlot, int32_t ownTeam, const Ogre::Vector3& centre,
                  uint32_t& bestSquaredDistance) const;
    bool scanFirstNear(uint32_t& slot, const Ogre::Vector3& centre, float squaredReach,
                       const std::function<bool(uint32_t)>& accept) const;

    // The slots in use of one team by their places on the ground (x, z), each cell's slots in
    // ascending order; a small team is only a list.
    struct TeamPlaces {
        int32_t team = 0;
        std::vector<uint32_t> slots;  // ascending
        float minX = 0.0f, minZ = 0.0f, inverseCell = 0.0f;
        int32_t columns = 0, rows = 0;  // no cells for a list
        std::vector<uint32_t> cellStart;  // columns * rows + 1 offsets into cellSlots
        std::vector<uint32_t> cellSlots;
        std::vector<uint32_t> cellOf;  // scratch: the cell of each of slots
    };
    struct Places {
        std::vector<TeamPlaces> teams;
        std::vector<uint32_t> loose;  // in use with an owner, but no node or a place not finite
    };
    // Null unless held.
    const Places* places() const;
    void buildPlaces() const;
    int32_t column(const TeamPlaces& t, float x) const;
    int32_t row(const TeamPlaces& t, float z) const;
    // Calls visit with each slot of the team whose place lies in the square of half-width reach
    // round centre (and maybe others near it), stopping when visit returns false.
    template <typename Visit>
    void visitSquare(const TeamPlaces& t, const Ogre::Vector3& centre, float reach, Visit&& visit) const;
    bool gridBest(const Places& p, uint32_t& slot, const uint32_t* searcherSlot, int32_t ownTeam,
                  const Ogre::Vector3& centre, uint32_t& bestSquaredDistance) const;

    std::vector<TargetEntry> mEntries;
    HoldCount mHolds;
    mutable bool mPlacesBuilt = false;
    mutable Places mPlaces;
};
