#pragma once
// Rectangles across the ground, to tell how a vehicle's hull stands to a box beside it, and a
// vehicle set down on the floor to start from.
#include "definitions/GroundVehiParams.h"
#include "world/objects/GroundVehicle.h"

#include <Ogre.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vehicletest {

// A rectangle across the ground: its middle, its half sizes along its own x and z axes.
struct Rect {
    Ogre::Vector3 centre, xAxis, zAxis;
    float halfX, halfZ;
};

// The hull's outline: the rectangle its collision corners span, turned and placed with it.
inline Rect hullRect(GroundVehicle& v)
{
    const GroundVehiParams& d = *v.getVehicleParams();
    const Ogre::Quaternion q = v.getMainNode()->getOrientation();
    const float x0 = d.CollPointFLeft.x, x1 = -d.CollPointBRight.x;
    const float z0 = d.CollPointBRight.z, z1 = d.CollPointFLeft.z;
    const Ogre::Vector3 middle((x0 + x1) / 2, 0.0f, (z0 + z1) / 2);
    return {v.getMainNode()->getPosition() + q * middle, q * Ogre::Vector3::UNIT_X, q * Ogre::Vector3::UNIT_Z,
            std::fabs(x1 - x0) / 2, std::fabs(z1 - z0) / 2};
}

// Stopped on the floor at the place and heading (degrees about y).
inline void placeStopped(GroundVehicle& v, const Ogre::Vector3& at, float yaw)
{
    v.accelerateInput = v.reverseInput = v.steerInput = v.dashInput = 0.0f;
    v.getMainNode()->setPosition(at.x, 10.0f, at.z);
    v.getMainNode()->resetOrientation();
    v.getMainNode()->yaw(Ogre::Degree(yaw));
    v.setSpeed(0.0f);
    v.setGrounded(false);
    v.snapToGround();
    v.updateCachedTransform();
}

// How deep two rectangles overlap across the ground: the least overlap over their four axes.
// Negative when they are apart (then minus the widest gap along those axes).
inline float overlap(const Rect& a, const Rect& b)
{
    float least = std::numeric_limits<float>::infinity();
    Ogre::Vector3 between = b.centre - a.centre;
    between.y = 0.0f;
    for (const Ogre::Vector3& axis : {a.xAxis, a.zAxis, b.xAxis, b.zAxis}) {
        const float ra = a.halfX * std::fabs(a.xAxis.dotProduct(axis)) + a.halfZ * std::fabs(a.zAxis.dotProduct(axis));
        const float rb = b.halfX * std::fabs(b.xAxis.dotProduct(axis)) + b.halfZ * std::fabs(b.zAxis.dotProduct(axis));
        least = std::min(least, ra + rb - std::fabs(between.dotProduct(axis)));
    }
    return least;
}

}  // namespace vehicletest
