// The ground vehicles' content in the game tree: definitions, meshes, skeletons and sounds that
// fit together.
#include "definitions/DefinitionCache.h"
#include "definitions/GroundVehiParams.h"
#include "world/collision/CollisionRays.h"
#include "support/TestSupport.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <tuple>

namespace vehicle_data {

using testsupport::gameTreeDir;
using Ogre::Vector3;

namespace {

const char* const kVehicles[] = {"abrams", "marauder"};

// Members are built in declaration order, so the working directory switches to Bin/Game before the
// headless engine starts, and the engine shuts down before the directory is restored.
class VehicleData : public ::testing::Test {
protected:
    VehicleData()
    {
        auto& groups = Ogre::ResourceGroupManager::getSingleton();
        // The mesh directory must be registered and the group initialised before mesh() loads
        // anything from the default group.
        groups.addResourceLocation(gameTreeDir() + "/Data/Meshes", "FileSystem", Ogre::RGN_DEFAULT);
        groups.initialiseResourceGroup(Ogre::RGN_DEFAULT);
        // A mesh file keeps its sub-meshes' material names only for materials the engine knows.
        for (const char* material : {"abrams_tread", "marauder_tread"})
            Ogre::MaterialManager::getSingleton().create(material, Ogre::RGN_DEFAULT);
    }
    static Ogre::MeshPtr mesh(const std::string& name)
    {
        return Ogre::MeshManager::getSingleton().load(name, Ogre::RGN_DEFAULT);
    }

    testsupport::ScopedWorkDir cwd{gameTreeDir() + "/Bin/Game"};
    testsupport::HeadlessOgre engine;
};

using Key = std::tuple<long, long, long>;
// Rounds each coordinate to 1e-4 units so that copies of a corner, stored once per triangle,
// compare equal as map keys; for example, x = 1.23456 becomes 12346.
Key quantised(const Vector3& v)
{
    return {std::lround(v.x * 1e4), std::lround(v.y * 1e4), std::lround(v.z * 1e4)};
}

}  // namespace

TEST_F(VehicleData, TheWheelsTouchTheFloorTheProbesLieOnBothSidesAndTheSoundsExist)
{
    for (const char* name : kVehicles) {
        SCOPED_TRACE(name);
        // Each definition is read by name from the game tree's caches; cacheLoaded() confirms the
        // read worked before its fields are checked.
        const GroundVehiParams def(name);
        ASSERT_TRUE(def.cacheLoaded());
        // The right-hand probes take -CollPointBRight.x: a negative x puts them on the right.
        EXPECT_LT(def.CollPointFLeft.x, 0.0f);
        EXPECT_LT(def.CollPointBRight.x, 0.0f);
        ASSERT_EQ(def.getNumTreads(), 2u);
        for (const auto& tread : def.Treads) {
            ASSERT_GE(tread.getNumWheels(), 2u);
            for (const auto& wheel : tread.Wheels) {
                // Standing at groundOffset, each wheel's centre is one radius above the floor, so
                // the ground rays find every wheel on it.
                const float centre = def.groundOffset.y + tread.Pos.y + wheel.Pos.y;
                EXPECT_NEAR(centre, wheel.wRaio, 0.01f);
            }
        }
        // Only vehicles with a dash are checked; a range of zero or less skips the hover bounds.
        if (def.JumpDashRange > 0.0f) {
            // The hover after a dash start lasts about as long as the dash itself.
            EXPECT_GT(def.JumpDashVerticalJump, 0.5f * def.JumpDashJumpTime);
            EXPECT_LT(def.JumpDashVerticalJump, 2.0f * def.JumpDashJumpTime);
        }
        // Sounds with an absent name are skipped; every other name must be a file under
        // Data/Sounds.
        for (const std::string& sound : {def.getCrashSound(), def.getDashSound(), def.getEngineSound()})
            if (!isAbsentName(sound)) {
                EXPECT_TRUE(std::filesystem::is_regular_file(gameTreeDir() + "/Data/Sounds/" + sound)) << sound;
            }
    }
}

TEST_F(VehicleData, HullsAndTurretsCarryTheAnimationsTheirDefinitionsName)
{
    for (const char* name : kVehicles) {
        SCOPED_TRACE(name);
        const GroundVehiParams def(name);
        // Pairs each mesh with the two animations its definition names for it: the hull with
        // accelerate and turn, the turret with turn and fire.
        const struct {
            std::string mesh;
            std::vector<std::string> animations;
        } parts[] = {{def.meshName, {def.getBaseAccAnim(), def.getBaseTurnAnim()}},
                     {def.getTurretMesh(), {def.getTurTurnAnim(), def.getTurFireAnim()}}};
        for (const auto& part : parts) {
            Ogre::MeshPtr m = mesh(part.mesh);
            ASSERT_TRUE(m) << part.mesh;
            std::vector<std::string> named;
            for (const std::string& a : part.animations)
                if (!isAbsentName(a))
                    named.push_back(a);
            // A part with no named animation needs no skeleton, so the skeleton checks are skipped
            // for it.
            if (named.empty())
                continue;
            ASSERT_TRUE(m->hasSkeleton()) << part.mesh;
            const Ogre::SkeletonPtr& skeleton = m->getSkeleton();
            // The animated pieces move on bones of their own; the rest stays on the root.
            EXPECT_GE(skeleton->getNumBones(), 2u) << part.mesh;
            for (const std::string& a : named) {
                ASSERT_TRUE(skeleton->hasAnimation(a)) << part.mesh << " " << a;
                EXPECT_GT(skeleton->getAnimation(a)->getLength(), 0.0f);
                EXPECT_GT(skeleton->getAnimation(a)->getNumNodeTracks(), 0u);
            }
        }
    }
    // The battle tank's fire animation recoils the barrel: backward (+z) and back again.
    Ogre::MeshPtr turret = mesh("abrams_turret.mesh");
    Ogre::Animation* fire = turret->getSkeleton()->getAnimation("TurretFire");
    const Ogre::Bone* barrel = turret->getSkeleton()->getBone("Barrel");
    ASSERT_TRUE(fire->hasNodeTrack(barrel->getHandle()));
    Ogre::NodeAnimationTrack* track = fire->getNodeTrack(barrel->getHandle());
    // Starting at 0 means only a backward (+z) key translation can raise the maximum; the check
    // below asks for more than 0.2.
    float furthest = 0.0f;
    for (unsigned short k = 0; k < track->getNumKeyFrames(); ++k)
        furthest = std::max(furthest, track->getNodeKeyFrame(k)->getTranslate().z);
    EXPECT_GT(furthest, 0.2f);
    // Exact comparison: the last key frame must bring the barrel back to exactly where it started,
    // not just close to it.
    EXPECT_EQ(track->getNodeKeyFrame(track->getNumKeyFrames() - 1)->getTranslate(), Vector3::ZERO);
}

TEST_F(VehicleData, TreadsAreWhollyInTheTreadMaterialWithVRunningAlongTheTrack)
{
    for (const char* name : kVehicles) {
        const GroundVehiParams def(name);
        for (const auto& tread : def.Treads) {
            SCOPED_TRACE(tread.Mesh);
            Ogre::MeshPtr m = mesh(tread.Mesh);
            ASSERT_GT(m->getNumSubMeshes(), 0u);
            for (Ogre::SubMesh* sub : m->getSubMeshes()) {
                EXPECT_EQ(sub->getMaterialName(), def.getTreadMatName());
                // Along the outer belt's bottom (facing the floor) v follows z.
                const Ogre::VertexData* data = sub->useSharedVertices ? m->sharedVertexData : sub->vertexData;
                const auto* decl = data->vertexDeclaration;
                const auto* pos = decl->findElementBySemantic(Ogre::VES_POSITION);
                const auto* normal = decl->findElementBySemantic(Ogre::VES_NORMAL);
                const auto* tex = decl->findElementBySemantic(Ogre::VES_TEXTURE_COORDINATES);
                ASSERT_TRUE(pos && normal && tex);
                // Requiring one buffer source for position, normal and texture lets a single
                // locked pointer, stepped by the vertex size, reach all three elements.
                ASSERT_TRUE(normal->getSource() == pos->getSource() && tex->getSource() == pos->getSource());
                Ogre::HardwareVertexBufferSharedPtr buffer = data->vertexBufferBinding->getBuffer(pos->getSource());
                Ogre::HardwareBufferLockGuard lock(buffer, Ogre::HardwareBuffer::HBL_READ_ONLY);
                auto* base = static_cast<unsigned char*>(lock.pData);
                float zMin = 1e9f, zMax = -1e9f, vAtZMin = 0, vAtZMax = 0;
                for (size_t i = 0; i < data->vertexCount; ++i) {
                    unsigned char* vertex = base + i * buffer->getVertexSize();
                    float *p = nullptr, *n = nullptr, *t = nullptr;
                    pos->baseVertexPointerToElement(vertex, &p);
                    normal->baseVertexPointerToElement(vertex, &n);
                    tex->baseVertexPointerToElement(vertex, &t);
                    // Keeps only vertices whose normal points almost straight down (y at most
                    // -0.99), which are the belt's floor-facing bottom; all others are ignored.
                    if (n[1] > -0.99f)
                        continue;
                    // Records the v coordinate at the lowest and the highest z among those
                    // vertices, so the v change over the full length of the track can be measured.
                    if (p[2] < zMin)
                        zMin = p[2], vAtZMin = t[1];
                    if (p[2] > zMax)
                        zMax = p[2], vAtZMax = t[1];
                }
                ASSERT_LT(zMin, zMax);
                // A v change of more than 1 between the two ends means the texture wraps at least
                // once along the track.
                EXPECT_GT(std::fabs(vAtZMax - vAtZMin), 1.0f) << "the texture repeats along the track";
            }
        }
    }
}

TEST_F(VehicleData, CollisionHullsAreClosedFaceOutwardAndFitTheirDefinitions)
{
    for (const char* name : kVehicles) {
        const GroundVehiParams def(name);
        SCOPED_TRACE(def.collisionMeshName);
        Ogre::MeshPtr m = mesh(def.collisionMeshName);
        size_t vertexCount = 0, indexCount = 0;
        std::vector<Vector3> vertices;
        std::vector<uint32_t> indices;
        getMeshInformation(m.get(), vertexCount, vertices, indexCount, indices, Vector3::ZERO,
                           Ogre::Quaternion::IDENTITY, Vector3::UNIT_SCALE);
        // More than 36 indices means more than the 12 triangles of a plain box.
        ASSERT_GT(indexCount, 36u);
        // Closed: every directed edge has exactly one partner running the other way. Outward:
        // the signed volume is positive.
        std::map<std::pair<Key, Key>, int> edges;
        float volume = 0.0f;
        Ogre::AxisAlignedBox box;
        for (size_t i = 0; i + 2 < indexCount; i += 3) {
            const Vector3 t[3] = {vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]]};
            // Zero-area triangles are left out so that they add neither edges nor volume.
            if ((t[1] - t[0]).crossProduct(t[2] - t[0]).length() < 1e-8f)
                continue;  // degenerate
            for (int k = 0; k < 3; ++k) {
                ++edges[{quantised(t[k]), quantised(t[(k + 1) % 3])}];
                box.merge(t[k]);
            }
            // Each triangle adds the signed volume of the tetrahedron it forms with the origin;
            // the sum is positive only when the faces wind counter-clockwise seen from outside.
            volume += t[0].dotProduct(t[1].crossProduct(t[2])) / 6.0f;
        }
        int open = 0;
        for (const auto& [edge, count] : edges) {
            const auto back = edges.find({edge.second, edge.first});
            // A directed edge counts as open if it occurs more than once, or if its reverse is
            // missing or occurs more than once; a single bad seam can therefore add 2, one for
            // each direction.
            open += (count != 1 || back == edges.end() || back->second != 1) ? 1 : 0;
        }
        EXPECT_EQ(open, 0);
        EXPECT_GT(volume, 1.0f);
        // CollPointFLeft.x is negative, so -CollPointFLeft.x is the half-width; the hull must lie
        // within it on both sides in x, with a 1e-3 tolerance.
        EXPECT_LE(box.getMaximum().x, -def.CollPointFLeft.x + 1e-3f);
        EXPECT_GE(box.getMinimum().x, def.CollPointFLeft.x - 1e-3f);
        // Vertically the hull must run from the floor (y 0) up to at most the height of the
        // back-right probe.
        EXPECT_GE(box.getMinimum().y, 0.0f);
        EXPECT_LE(box.getMaximum().y, def.CollPointBRight.y + 1e-3f);
    }
}

}  // namespace vehicle_data
