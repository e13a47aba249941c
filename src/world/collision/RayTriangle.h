#pragma once
// The one ray-triangle test of every collision ray, watertight: a ray through an edge or a corner
// that triangles share hits at least one of them. The ray is set up once (Woop, Benthin and
// Wald's shear): the corners are moved into a frame where the ray runs along the third axis
// from the origin, and three edge functions, each the 2D cross product of one edge's two corners,
// say on which side of each edge the ray passes. Two triangles sharing an edge compute its
// function from the same corners in opposite order, so each gets exactly the other's value negated
// and no ray falls between them; a ray exactly on the edge (the value 0) counts for both. All in
// double precision from the float corners, so the only rounding that matters is the corners' own.
#include <OgreRay.h>
#include <OgreVector.h>

#include <cmath>
#include <utility>

class RayTriangle {
public:
    explicit RayTriangle(const Ogre::Ray& ray) : mRay(ray)
    {
        const Ogre::Vector3& d = ray.getDirection();
        const Ogre::Vector3& o = ray.getOrigin();
        const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
        int kz = ax >= ay ? (ax >= az ? 0 : 2) : (ay >= az ? 1 : 2);
        mKz = kz;
        mKx = (kz + 1) % 3;
        mKy = (mKx + 1) % 3;
        if (d[kz] < 0.0f)
            std::swap(mKx, mKy);  // keeps the corners' turn: a front face keeps positive edge functions
        mUsable = d[kz] != 0.0f && std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z);
        const double dz = d[kz];
        mSx = d[mKx] / dz;
        mSy = d[mKy] / dz;
        mSz = 1.0 / dz;
        mOx = o[mKx];
        mOy = o[mKy];
        mOz = o[kz];
    }

    // Where the ray meets the front of triangle abc (the side from which its corners run
    // counter-clockwise), as a ray parameter: false for a back face, a hit behind the origin, a
    // ray in the triangle's plane and a triangle with no area.
    bool frontHit(const Ogre::Vector3& a, const Ogre::Vector3& b, const Ogre::Vector3& c, float& t) const
    {
        if (!mUsable)
            return false;
        const double az = a[mKz] - mOz, bz = b[mKz] - mOz, cz = c[mKz] - mOz;
        const double ax = (a[mKx] - mOx) - mSx * az, ay = (a[mKy] - mOy) - mSy * az;
        const double bx = (b[mKx] - mOx) - mSx * bz, by = (b[mKy] - mOy) - mSy * bz;
        const double cx = (c[mKx] - mOx) - mSx * cz, cy = (c[mKy] - mOy) - mSy * cz;
        const double u = cx * by - cy * bx;
        const double v = ax * cy - ay * cx;
        const double w = bx * ay - by * ax;
        const double det = u + v + w;
        if (!(det > 0.0))
            return false;  // the back, edge-on, no area (or not a number)
        // A millionth of the triangle beyond an edge still hits, as the engine's test let it: a ray
        // grazing a solid's outer edge, with the face beside it edge-on, meets the solid.
        const double slack = -1e-6 * det;
        if (u < slack || v < slack || w < slack)
            return false;
        const double along = (u * az + v * bz + w * cz) * mSz;
        if (!(along >= 0.0))
            return false;  // behind the origin
        // The distance as the engine's test gave it, so a play replays as before wherever that
        // test hit; where its single precision cannot tell (edge-on, at the origin), this one's.
        const Ogre::Vector3 normal = (b - a).crossProduct(c - a);
        const float facing = normal.dotProduct(mRay.getDirection());
        const float engine = normal.dotProduct(a - mRay.getOrigin()) / facing;
        t = facing < 0.0f && engine >= 0.0f && std::isfinite(engine) ? engine : static_cast<float>(along / det);
        return true;
    }

private:
    Ogre::Ray mRay;
    int mKx = 0, mKy = 1, mKz = 2;
    bool mUsable = false;
    double mSx = 0.0, mSy = 0.0, mSz = 0.0;
    double mOx = 0.0, mOy = 0.0, mOz = 0.0;
};
