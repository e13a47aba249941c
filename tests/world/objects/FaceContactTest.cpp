// Ground vehicles held against a face let go of it at once: driven into a prop, a house or the
// border's fence (square on, at a slant, at a corner) and then backed off, or backed into one and
// then driven off, the hull leaves the face within a quarter of a second, at 60 and 15 frames a
// second; met at a slant, a long face still lets the hull slide on along it. Held against a face
// the speed once stayed near the top speed's share along it while the hull stood still, and the
// other key first had to brake all of that.
#include "HullRect.h"
#include "VehicleArena.h"

#include "world/collision/CollisionRays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

namespace face_contact {

using Ogre::Vector3;

using vehicletest::Rect;

// How far apart two rectangles stand across the ground (negative where they overlap).
float gapBetween(const Rect& a, const Rect& b) { return -vehicletest::overlap(a, b); }

// The arena's boxes: a pallet, a house, a lamp post, a market stall, and a house standing through
// the border's fence (x 100), its side meeting the fence at z 20.
const vehicletest::Box kPallet{{-61.2f, 0, -31.2f}, {-58.8f, 1.5f, -28.8f}};
const vehicletest::Box kHouse{{-12, 0, -48}, {12, 20, -32}};
const vehicletest::Box kLamp{{59, 0, -31}, {61, 8.4f, -29}};
const vehicletest::Box kStall{{-53.3f, 0, 28.2f}, {-46.7f, 2.6f, 31.8f}};
const vehicletest::Box kHouseAtFence{{80, 0, 20}, {110, 20, 40}};

Rect boxRect(const vehicletest::Box& b)
{
    return {(b.lo + b.hi) * 0.5f, Vector3::UNIT_X, Vector3::UNIT_Z, (b.hi.x - b.lo.x) / 2, (b.hi.z - b.lo.z) / 2};
}

class FaceContact : public ::testing::Test, public vehicletest::Arena {
protected:
    FaceContact() : Arena({kPallet, kHouse, kLamp, kStall, kHouseAtFence}) {}

public:
    static Rect hullRect(GroundVehicle& v) { return vehicletest::hullRect(v); }
    // How far the hull's farthest corner along +x stands short of the fence.
    float gapToFence(GroundVehicle& v) const
    {
        const Rect r = hullRect(v);
        float farthest = -std::numeric_limits<float>::infinity();
        for (float sx : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f})
                farthest = std::max(farthest, (r.centre + r.xAxis * (sx * r.halfX) + r.zAxis * (sz * r.halfZ)).x);
        return fence_ - farthest;
    }

    void place(GroundVehicle& v, const Vector3& at, float yaw)
    { vehicletest::placeStopped(v, at, yaw); }

    const float fence_ = fence();
    GroundVehiParams abrams{"abrams"};
    GroundVehiParams marauder{"marauder"};
};

struct Face {
    const char* name;
    Vector3 target;  // the point of the face the vehicle drives at
    float yaw;       // the heading it drives into the face with
    std::function<float(FaceContact&, GroundVehicle&)> gap;
    bool slides;  // a long face met at a slant: the hull slides on along it
    Vector3 across = Vector3::ZERO;  // for those, the face's level normal
};

// Pressed into a face for a second and a half, then the other key: the hull leaves the face within
// a quarter of a second where the face holds it, and keeps sliding where it does not.
TEST_F(FaceContact, TheOtherKeyTakesTheHullOffAFaceAtOnce)
{
    // Two thirds of the margin the probes keep from a face: far past the hundredths a contact's
    // own shift moves the hull, and within a quarter second's reach of the slower marauder leaving
    // a face at 45 degrees from a stop (half of 14 x 0.25^2 x 0.71 = 0.31).
    constexpr float kAway = 0.2f;
    constexpr float kAtOnce = 0.25f;
    const auto fromBox = [](const vehicletest::Box& b) {
        return [b](FaceContact& t, GroundVehicle& v) { return gapBetween(t.hullRect(v), boxRect(b)); };
    };
    const auto fromFence = [](FaceContact& t, GroundVehicle& v) { return t.gapToFence(v); };
    const Face faces[] = {
        {"a pallet square on", {-60, 0, -28.8f}, 0.0f, fromBox(kPallet), false},
        {"a house square on", {0, 0, -32}, 0.0f, fromBox(kHouse), false},
        {"the fence square on", {fence_, 0, -20}, -90.0f, fromFence, false},
        {"a lamp post at a slant", {60.5f, 0, -29}, 35.0f, fromBox(kLamp), false},
        {"a pallet at a slant", {-59.5f, 0, -28.8f}, 35.0f, fromBox(kPallet), false},
        {"a stall's corner", {-53.3f, 0, 28.2f}, -135.0f, fromBox(kStall), false},
        {"where a house meets the fence", {fence_, 0, 20}, -135.0f,
         [](FaceContact& t, GroundVehicle& v) {
             return std::min(t.gapToFence(v), gapBetween(t.hullRect(v), boxRect(kHouseAtFence)));
         },
         false},
        {"a house's long side at a slant", {4, 0, -32}, 35.0f, fromBox(kHouse), true, Vector3::UNIT_Z},
        {"the fence at a slant", {fence_, 0, -20}, -55.0f, fromFence, true, Vector3::UNIT_X},
    };
    std::string faults;
    for (GroundVehiParams* def : {&abrams, &marauder}) {
        GroundVehicle& v = spawnOnGround(def, {0, 0, 0});
        const float halfLength = std::fabs(def->CollPointFLeft.z - def->CollPointBRight.z) / 2;
        for (float dt : {1.0f / 60, 1.0f / 15})
            for (const Face& face : faces)
                for (bool backing : {false, true}) {
                    std::ostringstream what;
                    what << def->getName() << (backing ? " backed into " : " driven into ") << face.name << " at "
                         << 1 / dt << " fps";
                    // From four units off the face, the key held for a second and a half.
                    const Vector3 ahead = facing(face.yaw);
                    const float yaw = face.yaw + (backing ? 180.0f : 0.0f);
                    const Vector3 start = face.target - ahead * (halfLength + 4.0f);
                    place(v, start, yaw);
                    for (float t = 0.0f; t < 1.5f; t += dt) {
                        v.accelerateInput = backing ? 0.0f : 1.0f;
                        v.reverseInput = backing ? 1.0f : 0.0f;
                        ASSERT_TRUE(v.update(dt));
                    }
                    const float pressed = face.gap(*this, v);
                    std::ostringstream s;
                    s << what.str() << ", pressed at " << v.getMainNode()->getPosition() << " with speed "
                      << v.getSpeed() << ": ";
                    if (!(pressed < 0.6f)) {
                        faults += s.str() + "not at the face\n";
                        continue;
                    }
                    if (face.slides) {
                        // It slid on along the face, some way past where it met it.
                        Vector3 moved = v.getMainNode()->getPosition() - start;
                        moved -= face.across * face.across.dotProduct(moved);
                        moved.y = 0.0f;
                        if (!(moved.length() > 6.0f)) {
                            s << "slid only " << moved.length() << " along the face\n";
                            faults += s.str();
                        }
                        continue;
                    }
                    float t = 0.0f;
                    while (t < 1.0f && !(face.gap(*this, v) > pressed + kAway)) {
                        v.accelerateInput = backing ? 1.0f : 0.0f;
                        v.reverseInput = backing ? 0.0f : 1.0f;
                        ASSERT_TRUE(v.update(dt));
                        t += dt;
                    }
                    if (t > kAtOnce + dt / 2) {
                        s << "left the face after " << t << " s\n";
                        faults += s.str();
                    }
                }
        destroy(v);
    }
    EXPECT_EQ(faults, "");
}

}  // namespace face_contact

namespace face_contact {

// One long wall, its face toward +z at z 10 from x -70 to 70.
class WallSlide : public ::testing::Test, public vehicletest::Arena {
protected:
    WallSlide() : Arena({{{-70, 0, -20}, {70, 5, 10}}}) {}
    GroundVehiParams abrams{"abrams"};
};

// Driven at the wall at 20 degrees off square, the hull bounces off it; then, steering further
// round, it meets the wall again within a quarter of a second and slides along it. That slide
// measures the way the hull made from where the bounce left it, so it goes the same wherever
// along the wall it happens. The bounce once kept no place: the slide measured from an older
// contact's place, or from the world's origin, and kept anything from none of its speed to all of
// it, by where the world's origin lay.
TEST_F(WallSlide, ASlideJustAfterABounceGoesTheSameWhereverItHappens)
{
    for (float dt : {1.0f / 60, 1.0f / 15}) {
        struct After {
            Vector3 moved;
            float speed;
        } after[2];
        // Apart along the wall, off the arena's ramp; the world's origin lies ahead of the hull at
        // one and off to its side at the other.
        const float places[2] = {-40.0f, 15.0f};
        for (int i = 0; i < 2; ++i) {
            // A vehicle of its own each time: none has met a face before.
            GroundVehicle& v = spawnOnGround(&abrams, {places[i], 0, 20});
            vehicletest::placeStopped(v, {places[i], 0, 17.0f}, 20.0f);
            const Vector3 start = v.getMainNode()->getPosition();
            float t = 0.0f;
            for (; t < 2.0f && !(v.getSpeed() < 0.0f); t += dt) {
                v.accelerateInput = 1.0f;
                ASSERT_TRUE(v.update(dt));
            }
            ASSERT_LT(v.getSpeed(), 0.0f) << "no bounce off the wall at " << 1 / dt << " fps";
            const Vector3 bounced = v.getMainNode()->getPosition();
            for (t = 0.0f; t < 0.5f; t += dt) {
                v.accelerateInput = 1.0f;
                v.steerInput = 1.0f;
                ASSERT_TRUE(v.update(dt));
            }
            after[i] = {v.getMainNode()->getPosition() - start, v.getSpeed()};
            // It slid along the wall, toward -x, and stayed off it.
            EXPECT_GT(bounced.x - v.getMainNode()->getPosition().x, 0.5f) << 1 / dt << " fps";
            EXPECT_GT(gapBetween(vehicletest::hullRect(v), boxRect({{-70, 0, -20}, {70, 5, 10}})), 0.0f)
                << 1 / dt << " fps";
            destroy(v);
        }
        EXPECT_LT(after[0].moved.distance(after[1].moved), 0.01f) << 1 / dt << " fps";
        EXPECT_NEAR(after[0].speed, after[1].speed, 0.05f) << 1 / dt << " fps";
    }
}

}  // namespace face_contact
