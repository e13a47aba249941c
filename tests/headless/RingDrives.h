#pragma once
// Random drives of a ground vehicle against the battle border, for the tests and the benchmark:
// from places near the ring, random keys (drive, reverse, steer, dash) for a few seconds at a
// chosen frame time. After every tick no probe may stand beyond the ring; from every contact
// with it (a probe come within a unit of the wall), a second vehicle placed there must, within
// a second, cover a vehicle length with drive or reverse and turn 45 degrees with each steering
// key. The farthest any probe came from the play area is measured too.
#include <OgreVector.h>

#include <cstdint>
#include <string>

class DamageRegistry;
class GroundVehicle;
class SceneContext;

struct RingDriveOptions {
    int drives = 100;
    uint32_t seed = 1;
    float frameTime = 1.0f / 60.0f;
    float longFrameShare = 0.0f;  // the share of frames that take the 0.25 s cap instead
    float seconds = 6.0f;         // of one drive
};

struct RingDriveReport {
    int drives = 0;
    long ticks = 0;
    int contacts = 0;
    int beyond = 0;       // ticks that ended with a probe beyond the ring
    int heldInPlace = 0;  // contacts where neither drive nor reverse covered a vehicle length
    int heldTurning = 0;  // contacts where a steering key turned less than 45 degrees
    float farthest = 0.0f;  // the farthest a probe came from the play area
    std::string firstFault;  // where and how the first fault happened, "" when none
};

// How far a point lies outside the rectangle (x0, z0, x1, z1), across the ground.
float outsideArea(const Ogre::Vector3& p, const Ogre::Vector4& area);

// driver and checker: two vehicles of the same definition, in a world whose scene context has
// the border; the checker stands aside between checks. playArea: (x0, z0, x1, z1).
RingDriveReport runRingDrives(GroundVehicle& driver, GroundVehicle& checker, DamageRegistry* damage,
                              const SceneContext& context, const Ogre::Vector4& playArea,
                              const RingDriveOptions& options);
