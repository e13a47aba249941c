// Bodies whose definitions say they collide with actors (ActorColide: the tanks, the monolith and
// the mothership) never pass through each other. A tank meets the landed mothership as it meets a
// prop (it stops at the hull, slides along it and leaves it with the other key within a quarter
// of a second); a monolith wandering onto a standing tank ends its move short of it and never
// lifts it or pushes it through the fence or into a prop; a tank the mothership arrived over
// drives out of it freely; a wisp (ActorColide false) passes as before. At 60 and 15 frames a
// second. Once the tank drove through the mothership's hull, and a monolith sat over a tank.
#include "HullRect.h"
#include "VehicleArena.h"

#include "core/GamePlayData.h"
#include "definitions/OvniParams.h"
#include "world/collision/ActorBodies.h"
#include "world/collision/CollisionRays.h"
#include "world/objects/Ovni.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>

namespace actor_bodies {

using Ogre::Vector2;
using Ogre::Vector3;

const vehicletest::Box kPallet{{-61.2f, 0, -31.2f}, {-58.8f, 1.5f, -28.8f}};

// The mothership's collision hull reaches 7.4 to its corners; its sides face every 45 degrees,
// from +z round.
const float kMothershipSide = 7.4f * std::cos(Ogre::Math::PI / 8);

class ActorBodyContact : public ::testing::Test, public vehicletest::Arena {
protected:
    ActorBodyContact() : Arena({kPallet})
    {
        // The game's hover, and a play area whose border keeps Ovni beyond the arena's fence.
        playData.playSettings[GamePlayData::OvniHoverHeight] = 2.0f;
        playData.playSettings[GamePlayData::VerticalFloatSpeed] = 4.0f;
        context.playArea = Ogre::Vector4(-110, -90, 110, 90);
    }
    ~ActorBodyContact() override { ovnis_.clear(); }

    // An Ovni of the game's definition hovering over the point, still.
    Ovni& ovni(const char* name, const Vector3& at)
    {
        defs_.push_back(std::make_unique<OvniParams>(name));
        OvniParams* def = defs_.back().get();
        EXPECT_TRUE(def->cacheLoaded()) << name;
        def->Death_Effect = def->Spawn_Effect = def->Retreat_Effect = " ";
        ovnis_.push_back(std::make_unique<Ovni>(handles, def, 40 + static_cast<uint32_t>(ovnis_.size()), 2));
        Ovni& o = *ovnis_.back();
        o.getMainNode()->setPosition(at.x, 10.0f, at.z);
        o.placeOnFloor();
        o.shake = 0.0f;
        return o;
    }

    // The body's outline across the ground as it stands now.
    ActorBody bodyOutline(const GameObject& o)
    {
        ActorBody body;
        EXPECT_TRUE(placeActorBody(*damage, o.getDamageSlot(), body));
        return body;
    }
    // The hull's rectangle as an outline.
    static ActorBody hullOutline(GroundVehicle& v)
    {
        const vehicletest::Rect r = vehicletest::hullRect(v);
        std::vector<Vector2> corners;
        for (const auto& [sx, sz] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
            const Vector3 c = r.centre + r.xAxis * (sx * r.halfX) + r.zAxis * (sz * r.halfZ);
            corners.emplace_back(c.x, c.z);
        }
        ActorBody body;
        outlineThrough(corners.data(), corners.size(), body);
        return body;
    }
    // How far the hull stands from the body across the ground (negative where they overlap).
    float gap(GroundVehicle& v, const GameObject& o) { return outlineGap(hullOutline(v), bodyOutline(o)); }
    // How far apart two bodies stand across the ground.
    float bodyGap(const GameObject& a, const GameObject& b) { return outlineGap(bodyOutline(a), bodyOutline(b)); }

    static float planar(const Vector3& a, const Vector3& b) { return Vector2(a.x - b.x, a.z - b.z).length(); }

    GroundVehiParams abrams{"abrams"};
    GroundVehiParams marauder{"marauder"};

private:
    std::vector<std::unique_ptr<OvniParams>> defs_;
    std::vector<std::unique_ptr<Ovni>> ovnis_;
};

// From each of eight headings, square on and at a slant, for a second and a half: square on the
// hull stops at the mothership and the other key takes it off within a quarter of a second; at a
// slant it slides on round the hull. It never overlaps the hull.
TEST_F(ActorBodyContact, TheLandedMothershipStopsTheHullFromEightHeadings)
{
    constexpr float kAway = 0.2f, kAtOnce = 0.25f;
    const Vector3 centre(0, 0, 20);
    Ovni& mothership = ovni("monolith_mother", centre);
    std::string faults;
    for (GroundVehiParams* def : {&abrams, &marauder}) {
        GroundVehicle& v = spawnOnGround(def, {0, 0, -40});
        const float halfLength = std::fabs(def->CollPointFLeft.z - def->CollPointBRight.z) / 2;
        for (float dt : {1.0f / 60, 1.0f / 15})
            for (int k = 0; k < 8; ++k)
                for (float slant : {0.0f, 35.0f})
                    for (bool backing : {false, true}) {
                        if (slant != 0.0f && backing)
                            continue;
                        const float side = 45.0f * k;  // the side's normal points along facing(side + 180)
                        const Vector3 out = -facing(side);
                        const Vector3 target = centre + out * kMothershipSide;
                        const float yaw = side + slant;
                        std::ostringstream what;
                        what << def->getName() << (backing ? " backed" : " driven") << " into the side at " << side
                             << (slant != 0.0f ? " at a slant" : " square on") << " at " << 1 / dt << " fps";
                        vehicletest::placeStopped(v, target - facing(yaw) * (halfLength + 4.0f), yaw + (backing ? 180.0f : 0.0f));
                        float least = std::numeric_limits<float>::infinity();
                        const Vector3 start = v.getMainNode()->getPosition();
                        for (float t = 0.0f; t < 1.5f; t += dt) {
                            v.accelerateInput = backing ? 0.0f : 1.0f;
                            v.reverseInput = backing ? 1.0f : 0.0f;
                            ASSERT_TRUE(v.update(dt));
                            least = std::min(least, gap(v, mothership));
                        }
                        const float pressed = gap(v, mothership);
                        std::ostringstream s;
                        s << what.str() << ", pressed at " << v.getMainNode()->getPosition() << ": ";
                        if (!(least > -0.01f))
                            faults += s.str() + "overlapped the hull by " + std::to_string(-least) + "\n";
                        if (slant != 0.0f) {
                            // Slid on round the hull, well past where it met it.
                            Vector3 moved = v.getMainNode()->getPosition() - start;
                            moved -= out * out.dotProduct(moved);
                            if (!(moved.length() > 6.0f))
                                faults += s.str() + "slid only " + std::to_string(moved.length()) + "\n";
                            continue;
                        }
                        if (!(pressed < 0.6f)) {
                            faults += s.str() + "not at the hull, " + std::to_string(pressed) + " off\n";
                            continue;
                        }
                        float t = 0.0f;
                        while (t < 1.0f && !(gap(v, mothership) > pressed + kAway)) {
                            v.accelerateInput = backing ? 1.0f : 0.0f;
                            v.reverseInput = backing ? 0.0f : 1.0f;
                            ASSERT_TRUE(v.update(dt));
                            t += dt;
                        }
                        if (t > kAtOnce + dt / 2)
                            faults += s.str() + "left the hull after " + std::to_string(t) + " s\n";
                    }
        destroy(v);
    }
    EXPECT_EQ(faults, "");
}

// A monolith flying at a standing tank from four sides, one of them with the fence behind the tank
// and one with a pallet behind it: it ends its move short of the tank's body (its collision hull,
// the gun and all) and stays there; the tank stands where it stood, on the floor, clear of the
// fence and the pallet.
TEST_F(ActorBodyContact, AMonolithWanderingOntoAStandingTankEndsShort)
{
    const float wall = fence();
    struct Case {
        const char* name;
        Vector3 tank;
        float yaw;
        Vector3 from;  // where the monolith starts
    } cases[] = {
        {"from the front", {0, 0, 20}, 0.0f, {0, 0, 0}},
        {"from behind", {0, 0, 20}, 0.0f, {0, 0, 40}},
        {"from the side, the fence behind", {wall - 2.2f, 0, 20}, 0.0f, {wall - 22.0f, 0, 20}},
        {"at a slant, the pallet behind", {kPallet.hi.x + 2.9f, 0, -30}, 90.0f, {kPallet.hi.x + 16.0f, 0, -16}},
    };
    const vehicletest::Rect pallet{(kPallet.lo + kPallet.hi) * 0.5f, Vector3::UNIT_X, Vector3::UNIT_Z,
                                   (kPallet.hi.x - kPallet.lo.x) / 2, (kPallet.hi.z - kPallet.lo.z) / 2};
    std::string faults;
    Ovni& monolith = ovni("monolith", {0, 0, -60});
    GroundVehicle& v = spawnOnGround(&abrams, {0, 0, 20});
    for (float dt : {1.0f / 60, 1.0f / 15})
        for (const Case& c : cases) {
            vehicletest::placeStopped(v, c.tank, c.yaw);
            monolith.getMainNode()->setPosition(c.from.x, 10.0f, c.from.z);
            monolith.placeOnFloor();
            const Vector3 stood = v.getMainNode()->getPosition();
            ASSERT_LT(vehicletest::overlap(vehicletest::hullRect(v), pallet), 0.0f) << c.name;
            std::ostringstream s;
            s << "a monolith " << c.name << " at " << 1 / dt << " fps: ";
            float least = std::numeric_limits<float>::infinity();
            Vector3 last = monolith.getMainNode()->getPosition();
            float stillFor = 0.0f;
            for (float t = 0.0f; t < 12.0f; t += dt) {
                Vector3 aim = v.getMainNode()->getPosition();
                aim.y = monolith.getMainNode()->getPosition().y;
                monolith.aimTurretAt(aim);
                monolith.speedFactor = 1.0f;
                ASSERT_TRUE(monolith.update(dt));
                ASSERT_TRUE(v.update(dt));
                least = std::min(least, bodyGap(v, monolith));
                const Vector3 at = monolith.getMainNode()->getPosition();
                stillFor = planar(at, last) < 1e-4f ? stillFor + dt : 0.0f;
                last = at;
            }
            const float ended = bodyGap(v, monolith);
            std::ostringstream p;
            if (!(least >= 0.0f))
                p << "overlapped the hull by " << -least << "; ";
            if (!(ended < 0.6f) || !(stillFor > 3.0f))
                p << "did not end at the hull (" << ended << " off, still for " << stillFor << " s); ";
            const Vector3 now = v.getMainNode()->getPosition();
            if (!(planar(now, stood) < 1e-3f) || !(std::fabs(now.y - stood.y) < 1e-3f))
                p << "moved the tank from " << stood << " to " << now << "; ";
            if (!(wall - now.x > 1.7f))
                p << "the tank is through the fence; ";
            if (vehicletest::overlap(vehicletest::hullRect(v), pallet) > 0.0f)
                p << "the tank is in the pallet; ";
            if (!p.str().empty())
                faults += s.str() + p.str() + "\n";
        }
    EXPECT_EQ(faults, "");
}

// The mothership arrives over a standing tank, whole or in part: driven or backed, the tank makes
// the way it makes with nothing there, at the floor's height, and ends clear of the hull.
TEST_F(ActorBodyContact, ATankTheMothershipArrivedOverDrivesOutFreely)
{
    struct Case {
        const char* name;
        Vector3 offset;  // the mothership's middle from the tank's
        float yaw;
    } cases[] = {
        {"over its middle", {0, 0, 0}, 0.0f},
        {"over its middle, turned", {0, 0, 0}, 45.0f},
        {"over its nose", {0, 0, -8.0f}, 0.0f},
        {"over its flank", {8.0f, 0, 0}, 30.0f},
    };
    const Vector3 at(0, 0, 20);
    GroundVehicle& v = spawnOnGround(&abrams, at);
    Ovni& mothership = ovni("monolith_mother", {0, 0, -60});
    std::string faults;
    for (float dt : {1.0f / 60, 1.0f / 15})
        for (const Case& c : cases)
            for (bool backing : {false, true}) {
                // Two seconds on the key: with nothing there, then under the mothership.
                const auto drive = [&](bool over) {
                    mothership.getMainNode()->setPosition(over ? at.x + c.offset.x : 0.0f, 10.0f,
                                                          over ? at.z + c.offset.z : -60.0f);
                    mothership.placeOnFloor();
                    vehicletest::placeStopped(v, at, c.yaw);
                    float lowest = std::numeric_limits<float>::infinity(), highest = -lowest;
                    for (float t = 0.0f; t < 2.0f; t += dt) {
                        v.accelerateInput = backing ? 0.0f : 1.0f;
                        v.reverseInput = backing ? 1.0f : 0.0f;
                        EXPECT_TRUE(v.update(dt));
                        lowest = std::min(lowest, v.getMainNode()->getPosition().y);
                        highest = std::max(highest, v.getMainNode()->getPosition().y);
                    }
                    return std::tuple{v.getMainNode()->getPosition(), lowest, highest};
                };
                const auto [free, freeLow, freeHigh] = drive(false);
                const auto [out, low, high] = drive(true);
                std::ostringstream s;
                s << (backing ? "backed" : "driven") << " from under the mothership " << c.name << " at " << 1 / dt
                  << " fps: ";
                if (!(planar(out, free) < 1e-3f))
                    s << "ended at " << out << ", not at " << free << " as with nothing there; ";
                if (!(std::fabs(low - freeLow) < 1e-3f) || !(std::fabs(high - freeHigh) < 1e-3f))
                    s << "rode between " << low << " and " << high << " high, not " << freeLow << " and " << freeHigh
                      << "; ";
                if (!(gap(v, mothership) > 0.0f))
                    s << "still under the hull; ";
                if (s.str().find(';') != std::string::npos)
                    faults += s.str() + "\n";
            }
    EXPECT_EQ(faults, "");
}

// A wisp's body does not collide with actors: a tank drives through where it hovers as through
// open ground, and a wisp flies over a standing tank without stopping.
TEST_F(ActorBodyContact, AWispStillPasses)
{
    const Vector3 at(0, 0, 20);
    GroundVehicle& v = spawnOnGround(&abrams, at);
    Ovni& wisp = ovni("wisp", {0, 0, -60});
    for (float dt : {1.0f / 60, 1.0f / 15}) {
        const auto drive = [&](bool there) {
            wisp.getMainNode()->setPosition(0.0f, 10.0f, there ? at.z - 10.0f : -60.0f);
            wisp.placeOnFloor();
            vehicletest::placeStopped(v, at, 0.0f);
            for (float t = 0.0f; t < 1.5f; t += dt) {
                v.accelerateInput = 1.0f;
                EXPECT_TRUE(v.update(dt));
            }
            return v.getMainNode()->getPosition();
        };
        const Vector3 free = drive(false);
        EXPECT_LT(planar(drive(true), free), 1e-4f) << 1 / dt << " fps";

        vehicletest::placeStopped(v, at, 0.0f);
        wisp.getMainNode()->setPosition(at.x, 10.0f, at.z - 15.0f);
        wisp.placeOnFloor();
        const Vector3 from = wisp.getMainNode()->getPosition();
        wisp.aimTurretAt(Vector3(at.x, from.y, at.z));
        float flown = 0.0f;
        for (float t = 0.0f; t < 4.0f; t += dt) {
            wisp.speedFactor = 1.0f;
            ASSERT_TRUE(wisp.update(dt));
            ASSERT_TRUE(v.update(dt));
            flown += wisp.getOvniParams()->MoveSpeed * dt;
        }
        EXPECT_NEAR(planar(wisp.getMainNode()->getPosition(), from), flown, 0.01f * flown) << 1 / dt << " fps";
    }
}

}  // namespace actor_bodies
