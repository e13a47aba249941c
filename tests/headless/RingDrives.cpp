#include "headless/RingDrives.h"

#include "core/SceneContext.h"
#include "definitions/GroundVehiParams.h"
#include "world/collision/CollisionRays.h"
#include "world/objects/GroundVehicle.h"

#include <OgreSceneNode.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>

using Ogre::Vector3;

namespace {

constexpr float kLongFrame = 0.25f;
constexpr float kParkedBelow = -1000.0f;

struct Keys {
    float accelerate, reverse, steer, dash;
};

// Drive, reverse, steer, the pairs of them, nothing, and dashes either way.
constexpr Keys kKeys[] = {{1, 0, 0, 0},  {0, 1, 0, 0},  {0, 0, 1, 0},  {0, 0, -1, 0}, {1, 0, 1, 0},
                          {1, 0, -1, 0}, {0, 1, 1, 0},  {0, 1, -1, 0}, {0, 0, 0, 0}, {0, 0, 0, 1},
                          {0, 0, 0, -1}, {1, 0, 0, 1},  {0, 1, 1, -1}};

class Ring {
public:
    Ring(DamageRegistry* damage, const SceneContext& context) : damage_(damage)
    {
        if (context.borderNode)
            centre_ = context.borderNode->_getDerivedPosition();
    }
    // How far inside the wall the point stands (negative beyond it); NaN when no wall is found.
    float gap(const Vector3& p) const
    {
        const Vector3 from(centre_.x, p.y, centre_.z);
        Vector3 out = p - from;
        const float r = out.normalise();
        float closest = -10.0f;
        Vector3 point;
        if (r == 0.0f || !raycastBorder(damage_, from, out, closest, point) || closest < 0.0f)
            return std::nanf("");
        return closest - r;
    }
    const Vector3& centre() const { return centre_; }

private:
    DamageRegistry* damage_;
    Vector3 centre_ = Vector3::ZERO;
};

std::vector<Vector3> probePlaces(GroundVehicle& v)
{
    v.getMainNode()->_update(true, false);
    std::vector<Vector3> out;
    for (int i = 0; i < GroundVehicle::ProbeCount; ++i)
        out.push_back(v.getProbeNode(i)->_getDerivedPosition());
    return out;
}

void place(GroundVehicle& v, const Vector3& at, float yaw)
{
    v.accelerateInput = v.reverseInput = v.steerInput = v.dashInput = 0.0f;
    v.getMainNode()->setPosition(at);
    v.getMainNode()->resetOrientation();
    v.getMainNode()->yaw(Ogre::Degree(yaw));
    v.setSpeed(0.0f);
    v.setGrounded(false);
    v.updateCachedTransform();
}

float headingOf(GroundVehicle& v) { return v.getMainNode()->getOrientation().getYaw().valueDegrees(); }

class Drives {
public:
    Drives(GroundVehicle& driver, GroundVehicle& checker, DamageRegistry* damage, const SceneContext& context,
           const Ogre::Vector4& area, const RingDriveOptions& options)
        : driver_(driver), checker_(checker), damage_(damage), ring_(damage, context), area_(area), options_(options),
          random_(options.seed)
    {
        const GroundVehiParams& def = *driver.getVehicleParams();
        length_ = std::fabs(def.CollPointFLeft.z - def.CollPointBRight.z);
    }

    RingDriveReport run()
    {
        // Vehicles collide with each other: the checker waits far below the floor, where no drive
        // meets it, and both go back there at the end, out of the way of whatever drives next in
        // the same world. The driver stands still while the checker drives from its place: a
        // body the hull stands in is not met.
        parked_ = below(checker_);
        place(checker_, parked_, 0.0f);
        for (int d = 0; d < options_.drives; ++d)
            drive(d);
        place(driver_, below(driver_), 0.0f);
        return report_;
    }

private:
    static Vector3 below(GroundVehicle& v)
    {
        const Vector3& at = v.getMainNode()->getPosition();
        return {at.x, kParkedBelow, at.z};
    }
    float unit() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(random_); }
    float frame() { return unit() < options_.longFrameShare ? kLongFrame : options_.frameTime; }

    void fault(const std::string& what, const Vector3& at, float yaw)
    {
        if (!report_.firstFault.empty())
            return;
        std::ostringstream s;
        s << what << " at (" << at.x << ", " << at.z << ") heading " << yaw << ", drive " << drive_;
        report_.firstFault = s.str();
    }

    // No movement blocker under the vehicle's middle, its probes or the points between them.
    bool clearBelow(GroundVehicle& v)
    {
        const std::vector<Vector3> p = probePlaces(v);
        std::vector<Vector3> points = p;
        for (size_t i = 0; i < p.size(); ++i)
            for (size_t j = i + 1; j < p.size(); ++j)
                points.push_back((p[i] + p[j]) * 0.5f);
        for (const Vector3& at : points) {
            float closest = -10.0f;
            Vector3 hit;
            if (raycastMoveBlock(damage_, Vector3(at.x, 100.0f, at.z), Vector3::NEGATIVE_UNIT_Y, closest, hit))
                return false;
        }
        return true;
    }

    // False when a probe stands beyond the ring; the gap nearest the wall in nearest.
    bool inside(GroundVehicle& v, float& nearest)
    {
        nearest = 1e9f;
        for (const Vector3& p : probePlaces(v)) {
            const float g = ring_.gap(p);
            report_.farthest = std::max(report_.farthest, outsideArea(p, area_));
            if (!(g >= 0.0f))
                return false;
            nearest = std::min(nearest, g);
        }
        return true;
    }

    void drive(int index)
    {
        drive_ = index;
        ++report_.drives;
        // A place inside the ring, four to sixteen units from it, any heading, clear of the
        // map's blockers, every probe inside (where a corner of the ring cuts close to the
        // line from its middle, four units along that line can leave a probe beyond it).
        for (int tries = 0; tries < 50; ++tries) {
            const float angle = unit() * Ogre::Math::TWO_PI;
            const Vector3 out(std::cos(angle), 0.0f, std::sin(angle));
            const Vector3 hit = ring_.centre() + out * 1000.0f;
            const float reach = (hit - ring_.centre()).length() + ring_.gap(hit + Vector3(0, 1, 0));
            place(driver_, ring_.centre() + Vector3(0, 10, 0) + out * (reach - 4.0f - unit() * 12.0f),
                  unit() * 360.0f);
            float nearest = 0.0f;
            if (clearBelow(driver_) && inside(driver_, nearest) && nearest >= 1.0f)
                break;
        }
        driver_.snapToGround();
        driver_.updateCachedTransform();

        Keys keys{};
        float nextKeys = 0.0f, time = 0.0f;
        bool touching = false;
        while (time < options_.seconds) {
            if (time >= nextKeys) {
                keys = kKeys[random_() % std::size(kKeys)];
                nextKeys = time + 0.1f + unit() * 0.9f;
                driver_.dashInput = keys.dash;
            } else {
                driver_.dashInput = 0.0f;
            }
            driver_.accelerateInput = keys.accelerate;
            driver_.reverseInput = keys.reverse;
            driver_.steerInput = keys.steer;
            const float dt = frame();
            time += dt;
            ++report_.ticks;
            driver_.update(dt);
            float nearest = 0.0f;
            if (!inside(driver_, nearest)) {
                ++report_.beyond;
                fault("a probe beyond the ring", driver_.getMainNode()->getPosition(), headingOf(driver_));
                return;
            }
            const bool contact = nearest < 1.0f;
            if (contact && !touching)
                check(driver_.getMainNode()->getPosition(), headingOf(driver_));
            touching = contact;
        }
    }

    // From the contact, a second each: drive and reverse, and each steering key.
    void check(const Vector3& at, float yaw)
    {
        ++report_.contacts;
        float moved = 0.0f;
        for (const Keys keys : {Keys{1, 0, 0, 0}, Keys{0, 1, 0, 0}})
            moved = std::max(moved, press(keys, at, yaw).first);
        if (moved < length_) {
            ++report_.heldInPlace;
            fault("held in place", at, yaw);
        }
        for (const Keys keys : {Keys{0, 0, 1, 0}, Keys{0, 0, -1, 0}})
            if (press(keys, at, yaw).second < 45.0f) {
                ++report_.heldTurning;
                fault(keys.steer > 0 ? "held turning left" : "held turning right", at, yaw);
            }
        place(checker_, parked_, 0.0f);
    }

    // How far the checker got and how far it turned in a second with the keys held.
    std::pair<float, float> press(const Keys& keys, const Vector3& at, float yaw)
    {
        place(checker_, at, yaw);
        float time = 0.0f, turned = 0.0f, moved = 0.0f, last = yaw;
        while (time < 1.0f) {
            checker_.accelerateInput = keys.accelerate;
            checker_.reverseInput = keys.reverse;
            checker_.steerInput = keys.steer;
            const float dt = std::min(frame(), 1.0f - time + 1e-4f);
            time += dt;
            ++report_.ticks;
            checker_.update(dt);
            float nearest = 0.0f;
            if (!inside(checker_, nearest)) {
                ++report_.beyond;
                fault("a probe beyond the ring after a contact", at, yaw);
                break;
            }
            const float heading = headingOf(checker_);
            turned += std::remainder(heading - last, 360.0f);  // a turn undone counts for nothing
            last = heading;
            const Vector3 d = checker_.getMainNode()->getPosition() - at;
            moved = std::max(moved, std::sqrt(d.x * d.x + d.z * d.z));
        }
        return {moved, std::fabs(turned)};
    }

    GroundVehicle& driver_;
    GroundVehicle& checker_;
    DamageRegistry* damage_;
    Ring ring_;
    Ogre::Vector4 area_;
    RingDriveOptions options_;
    std::mt19937 random_;
    RingDriveReport report_;
    float length_ = 0.0f;
    Vector3 parked_ = Vector3::ZERO;
    int drive_ = 0;
};

}  // namespace

RingDriveReport runRingDrives(GroundVehicle& driver, GroundVehicle& checker, DamageRegistry* damage,
                              const SceneContext& context, const Ogre::Vector4& playArea,
                              const RingDriveOptions& options)
{
    return Drives(driver, checker, damage, context, playArea, options).run();
}

float outsideArea(const Vector3& p, const Ogre::Vector4& area)
{
    const float dx = std::max({area.x - p.x, 0.0f, p.x - area.z});
    const float dz = std::max({area.y - p.z, 0.0f, p.z - area.w});
    return std::sqrt(dx * dx + dz * dz);
}
