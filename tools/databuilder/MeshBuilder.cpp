/*
 * Collects triangles into one section per material, each a vertex list plus indices counted from
 * that section's own first vertex, which is why each shape method reads the section's size as its
 * base before pushing. append() merges another builder's sections after turning and moving them,
 * and setSkeleton() only stores bones and animations. save() turns the sections into an engine
 * mesh with one sub-mesh each, builds the skeleton when one was set, binds every vertex to one
 * bone, writes the files, then removes the mesh and skeleton from their managers. Shapes and
 * skeleton must be set before save().
 */
#include "MeshBuilder.h"

#include <OgreSkeletonManager.h>
#include <OgreSkeletonSerializer.h>
#include <OgreSkeleton.h>
#include <OgreBone.h>
#include <OgreAnimation.h>
#include <OgreAnimationTrack.h>
#include <OgreKeyFrame.h>
#include <OgreSubMesh.h>

#include <filesystem>

#include <Ogre.h>
#include <OgreMeshSerializer.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr float kPi = 3.14159265358979f;
}

// No vertex is shared between triangles, so each corner keeps its own normal and uv; after 4
// existing vertices the new indices are 4, 5 and 6.
void MeshBuilder::addTriangle(Section& s, const Vertex& a, const Vertex& b, const Vertex& c)
{
    const uint32_t base = static_cast<uint32_t>(s.vertices.size());
    s.vertices.push_back(a);
    s.vertices.push_back(b);
    s.vertices.push_back(c);
    s.indices.insert(s.indices.end(), {base, base + 1, base + 2});
}

void MeshBuilder::append(const MeshBuilder& other, const Ogre::Quaternion& rotation, const Ogre::Vector3& offset,
                         uint16_t bone)
{
    for (const auto& [material, from] : other.sections_) {
        Section& to = section(material);
        // The other builder's indices count from its own section start, so a source section of 3
        // vertices appended after 10 existing ones gets indices 10 to 12.
        const uint32_t base = static_cast<uint32_t>(to.vertices.size());
        // Each vertex is a copy: positions are turned and then moved, normals are only turned, and
        // the given bone replaces the vertex's own.
        for (Vertex v : from.vertices) {
            v.position = rotation * v.position + offset;
            v.normal = rotation * v.normal;
            v.bone = bone;
            to.vertices.push_back(v);
        }
        for (uint32_t i : from.indices)
            to.indices.push_back(base + i);
    }
}

void MeshBuilder::addQuad(const std::string& material, const Ogre::Vector3& a, const Ogre::Vector3& b,
                          const Ogre::Vector3& c, const Ogre::Vector3& d)
{
    // The texture spans the quad once, from a at (0, 1) to c at (1, 0).
    addQuad(material, a, b, c, d, {0, 1}, {1, 1}, {1, 0}, {0, 0});
}

void MeshBuilder::addQuad(const std::string& material, const Ogre::Vector3& a, const Ogre::Vector3& b,
                          const Ogre::Vector3& c, const Ogre::Vector3& d, const Ogre::Vector2& ta,
                          const Ogre::Vector2& tb, const Ogre::Vector2& tc, const Ogre::Vector2& td)
{
    Section& s = section(material);
    // One flat normal from the edges a-b and a-d, pointing to the side from which the corners run
    // counter-clockwise; a (0,0,0), b (1,0,0) and d (0,1,0) give (0,0,1).
    const Ogre::Vector3 n = (b - a).crossProduct(d - a).normalisedCopy();
    const uint32_t base = static_cast<uint32_t>(s.vertices.size());
    s.vertices.push_back({a, n, ta});
    s.vertices.push_back({b, n, tb});
    s.vertices.push_back({c, n, tc});
    s.vertices.push_back({d, n, td});
    s.indices.insert(s.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void MeshBuilder::addBox(const std::string& material, const Ogre::Vector3& c, const Ogre::Vector3& size,
                         float uvScale)
{
    Section& s = section(material);
    const Ogre::Vector3 h = size * 0.5f;
    // Each face: normal, and the two in-plane axes (u, v) with their half extents.
    struct Face {
        Ogre::Vector3 n, u, v;
        float hu, hv, hn;
    };
    // For every face u cross v equals n, so corners pushed as -u-v, +u-v, +u+v, -u+v run
    // counter-clockwise seen from outside, and hn puts each face centre on the box surface.
    const Face faces[6] = {
        {Ogre::Vector3::UNIT_X, Ogre::Vector3::NEGATIVE_UNIT_Z, Ogre::Vector3::UNIT_Y, h.z, h.y, h.x},
        {Ogre::Vector3::NEGATIVE_UNIT_X, Ogre::Vector3::UNIT_Z, Ogre::Vector3::UNIT_Y, h.z, h.y, h.x},
        {Ogre::Vector3::UNIT_Y, Ogre::Vector3::UNIT_X, Ogre::Vector3::NEGATIVE_UNIT_Z, h.x, h.z, h.y},
        {Ogre::Vector3::NEGATIVE_UNIT_Y, Ogre::Vector3::UNIT_X, Ogre::Vector3::UNIT_Z, h.x, h.z, h.y},
        {Ogre::Vector3::UNIT_Z, Ogre::Vector3::UNIT_X, Ogre::Vector3::UNIT_Y, h.x, h.y, h.z},
        {Ogre::Vector3::NEGATIVE_UNIT_Z, Ogre::Vector3::NEGATIVE_UNIT_X, Ogre::Vector3::UNIT_Y, h.x, h.y, h.z},
    };
    for (const Face& f : faces) {
        const Ogre::Vector3 centre = c + f.n * f.hn;
        // With uvScale > 0, a face 4 units wide and a uvScale of 0.5 get u from 0 to 2; otherwise
        // each face shows the texture once.
        const float su = uvScale > 0 ? 2 * f.hu * uvScale : 1.0f;
        const float sv = uvScale > 0 ? 2 * f.hv * uvScale : 1.0f;
        const uint32_t base = static_cast<uint32_t>(s.vertices.size());
        s.vertices.push_back({centre - f.u * f.hu - f.v * f.hv, f.n, {0, sv}});
        s.vertices.push_back({centre + f.u * f.hu - f.v * f.hv, f.n, {su, sv}});
        s.vertices.push_back({centre + f.u * f.hu + f.v * f.hv, f.n, {su, 0}});
        s.vertices.push_back({centre - f.u * f.hu + f.v * f.hv, f.n, {0, 0}});
        s.indices.insert(s.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
}

void MeshBuilder::addCone(const std::string& material, const Ogre::Vector3& base, float r0, float r1,
                          float height, int segments)
{
    Section& s = section(material);
    // The side narrows by slope per unit of height, so its normal tilts up by that much; r0 1, r1
    // 0 and height 1 give a normal 45 degrees above horizontal.
    const float slope = (r0 - r1) / height;
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2 * kPi * i / segments, a1 = 2 * kPi * (i + 1) / segments;
        // Angles run from +X towards -Z, counter-clockwise seen from above, which winds each side
        // triangle to face outward.
        const Ogre::Vector3 d0(std::cos(a0), 0, -std::sin(a0)), d1(std::cos(a1), 0, -std::sin(a1));
        const Ogre::Vector3 n0 = (d0 + Ogre::Vector3(0, slope, 0)).normalisedCopy();
        const Ogre::Vector3 n1 = (d1 + Ogre::Vector3(0, slope, 0)).normalisedCopy();
        const float u0 = float(i) / segments, u1 = float(i + 1) / segments;
        const Vertex b0{base + d0 * r0, n0, {u0, 1}}, b1{base + d1 * r0, n1, {u1, 1}};
        const Vertex t0{base + d0 * r1 + Ogre::Vector3(0, height, 0), n0, {u0, 0}};
        const Vertex t1{base + d1 * r1 + Ogre::Vector3(0, height, 0), n1, {u1, 0}};
        addTriangle(s, b0, b1, t1);
        // With a top radius of 0 the top edge is a single point, where the second triangle would
        // have no area.
        if (r1 > 0)
            addTriangle(s, b0, t1, t0);
    }
}

void MeshBuilder::addDisc(const std::string& material, const Ogre::Vector3& centre, float radius, int segments,
                          float rings)
{
    Section& s = section(material);
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2 * kPi * i / segments, a1 = 2 * kPi * (i + 1) / segments;
        const Ogre::Vector3 d0(std::cos(a0), 0, -std::sin(a0)), d1(std::cos(a1), 0, -std::sin(a1));
        const float v0 = float(i) / segments, v1 = float(i + 1) / segments;
        // Each slice is its own triangle: the centre sits at u 0 and the middle of the slice's v
        // range, the rim at u equal to rings; centre, d0, d1 wind to face up.
        addTriangle(s, {centre, Ogre::Vector3::UNIT_Y, {0, (v0 + v1) * 0.5f}},
                    {centre + d0 * radius, Ogre::Vector3::UNIT_Y, {rings, v0}},
                    {centre + d1 * radius, Ogre::Vector3::UNIT_Y, {rings, v1}});
    }
}

void MeshBuilder::addCylinder(const std::string& material, const Ogre::Vector3& base, float radius, float height,
                              int segments, bool caps)
{
    addCone(material, base, radius, radius, height, segments);
    if (!caps)
        return;
    Section& s = section(material);
    const Ogre::Vector3 top = base + Ogre::Vector3(0, height, 0);
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2 * kPi * i / segments, a1 = 2 * kPi * (i + 1) / segments;
        const Ogre::Vector3 d0(std::cos(a0), 0, -std::sin(a0)), d1(std::cos(a1), 0, -std::sin(a1));
        // The top cap winds to face up and the bottom cap, its rim points swapped, to face down;
        // both map the unit circle into the texture with the centre at (0.5, 0.5).
        addTriangle(s, {top, Ogre::Vector3::UNIT_Y, {0.5f, 0.5f}},
                    {top + d0 * radius, Ogre::Vector3::UNIT_Y, {0.5f + d0.x * 0.5f, 0.5f + d0.z * 0.5f}},
                    {top + d1 * radius, Ogre::Vector3::UNIT_Y, {0.5f + d1.x * 0.5f, 0.5f + d1.z * 0.5f}});
        addTriangle(s, {base, Ogre::Vector3::NEGATIVE_UNIT_Y, {0.5f, 0.5f}},
                    {base + d1 * radius, Ogre::Vector3::NEGATIVE_UNIT_Y, {0.5f + d1.x * 0.5f, 0.5f + d1.z * 0.5f}},
                    {base + d0 * radius, Ogre::Vector3::NEGATIVE_UNIT_Y, {0.5f + d0.x * 0.5f, 0.5f + d0.z * 0.5f}});
    }
}

void MeshBuilder::addSphere(const std::string& material, const Ogre::Vector3& c, float radius, int rings,
                            int segments, float squashY)
{
    Section& s = section(material);
    // Rows of segments + 1 vertices run from the top pole down; the last column repeats the first
    // in place with u 1 so the texture closes, and each pole row holds segments + 1 coincident
    // points.
    const uint32_t base = static_cast<uint32_t>(s.vertices.size());
    for (int r = 0; r <= rings; ++r) {
        const float phi = kPi * r / rings;
        for (int i = 0; i <= segments; ++i) {
            const float theta = 2 * kPi * i / segments;
            const Ogre::Vector3 d(std::sin(phi) * std::cos(theta), std::cos(phi), -std::sin(phi) * std::sin(theta));
            const Ogre::Vector3 p(d.x * radius, d.y * radius * squashY, d.z * radius);
            // Dividing y by squashY gives the squashed surface's true normal; a squashY of 0
            // divides by 1 instead.
            const Ogre::Vector3 n = Ogre::Vector3(d.x, d.y / (squashY > 0 ? squashY : 1), d.z).normalisedCopy();
            s.vertices.push_back({c + p, n, {float(i) / segments, float(r) / rings}});
        }
    }
    const uint32_t row = static_cast<uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r)
        for (int i = 0; i < segments; ++i) {
            // a is ring r at column i and b the same column one ring lower; with 16 segments a row
            // holds 17 vertices, so r 1 and i 2 give a = base + 19 and b = base + 36.
            const uint32_t a = base + r * row + i, b = a + row;
            s.indices.insert(s.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
}

void MeshBuilder::addGrid(const std::string& material, float sizeX, float sizeZ, float y, int divisions,
                          float tiles)
{
    Section& s = section(material);
    const uint32_t base = static_cast<uint32_t>(s.vertices.size());
    // The grid is centred on the origin: divisions 2 and sizeX 10 put the columns at x -5, 0 and
    // 5, with u 0, tiles/2 and tiles.
    for (int j = 0; j <= divisions; ++j)
        for (int i = 0; i <= divisions; ++i) {
            const float fx = float(i) / divisions, fz = float(j) / divisions;
            s.vertices.push_back({{(fx - 0.5f) * sizeX, y, (fz - 0.5f) * sizeZ}, Ogre::Vector3::UNIT_Y,
                                  {fx * tiles, fz * tiles}});
        }
    const uint32_t row = static_cast<uint32_t>(divisions + 1);
    for (int j = 0; j < divisions; ++j)
        for (int i = 0; i < divisions; ++i) {
            // Cells are split as in addSphere, with b one row towards +Z; the triangles wind
            // counter-clockwise seen from above.
            const uint32_t a = base + j * row + i, b = a + row;
            s.indices.insert(s.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
}

void MeshBuilder::addRoundedWall(const std::string& material, float halfX, float halfZ, float radius, float height,
                                 int cornerSegments, float y, bool outerFace)
{
    Section& s = section(material);
    // Around the loop as the angle of (x, -z) grows: each corner's arc about its centre, the
    // straight sides between them, and the outward direction at every point.
    std::vector<Ogre::Vector3> at, out;
    for (int corner = 0; corner < 4; ++corner) {
        // Corner 0 sits at (+halfX, -halfZ), then come -X, then +Z, then +X again; each arc covers
        // its corner's quarter turn with both ends kept, so a straight side joins one arc's end to
        // the next one's start.
        const Ogre::Vector3 centre(corner == 0 || corner == 3 ? halfX : -halfX, 0, corner < 2 ? -halfZ : halfZ);
        for (int i = 0; i <= cornerSegments; ++i) {
            const float a = kPi / 2 * (static_cast<float>(corner) + static_cast<float>(i) / cornerSegments);
            const Ogre::Vector3 d(std::cos(a), 0, -std::sin(a));
            at.push_back(centre + d * radius);
            out.push_back(d);
        }
    }
    float length = 0;
    for (size_t i = 0; i < at.size(); ++i)
        length += at[i].distance(at[(i + 1) % at.size()]);
    // Whole tiles about 30 units long, so the texture meets itself where the loop closes.
    const float tiles = std::max(1.0f, std::round(length / 30.0f));
    const Ogre::Vector3 up(0, height, 0), lift(0, y, 0);
    float u0 = 0;
    for (size_t i = 0; i < at.size(); ++i) {
        const size_t j = (i + 1) % at.size();
        const float step = at[i].distance(at[j]);
        if (step < 1e-4f)
            continue;  // a plain ring: the arcs meet
        // u grows by each step's share of the whole length, so it ends at about tiles where the
        // loop closes.
        const float u1 = u0 + step / length * tiles;
        const Ogre::Vector3 p0 = lift + at[i], p1 = lift + at[j], d0 = out[i], d1 = out[j];
        // Inner face (seen from inside the arena) and outer face.
        addTriangle(s, {p0, -d0, {u0, 1}}, {p1 + up, -d1, {u1, 0}}, {p1, -d1, {u1, 1}});
        addTriangle(s, {p0, -d0, {u0, 1}}, {p0 + up, -d0, {u0, 0}}, {p1 + up, -d1, {u1, 0}});
        if (outerFace) {
            // Reversed winding and outward normals, so each face is seen from its own side.
            addTriangle(s, {p0, d0, {u0, 1}}, {p1, d1, {u1, 1}}, {p1 + up, d1, {u1, 0}});
            addTriangle(s, {p0, d0, {u0, 1}}, {p1 + up, d1, {u1, 0}}, {p0 + up, d0, {u0, 0}});
        }
        u0 = u1;
    }
}

void MeshBuilder::setSkeleton(const std::string& skeletonName, const std::vector<Animation>& animations)
{
    setSkeleton(skeletonName, {{"Root", -1, Ogre::Vector3::ZERO}}, animations);
}

void MeshBuilder::setSkeleton(const std::string& skeletonName, const std::vector<Bone>& bones,
                              const std::vector<Animation>& animations)
{
    skeletonName_ = skeletonName;
    bones_ = bones;
    animations_ = animations;
}

namespace {
void addKeys(Ogre::Animation* animation, Ogre::Bone* bone, const std::vector<MeshBuilder::Key>& keys)
{
    // Tracks are keyed by the bone's handle, one per bone in an animation; the engine applies each
    // keyframe relative to the bone's initial state.
    Ogre::NodeAnimationTrack* track = animation->createNodeTrack(bone->getHandle(), bone);
    for (const MeshBuilder::Key& k : keys) {
        Ogre::TransformKeyFrame* key = track->createNodeKeyFrame(k.time);
        key->setTranslate(k.translate);
        key->setRotation(k.rotate);
    }
}

Ogre::SkeletonPtr buildSkeleton(const std::string& name, const std::vector<MeshBuilder::Bone>& bones,
                                const std::vector<MeshBuilder::Animation>& animations)
{
    auto& skeletons = Ogre::SkeletonManager::getSingleton();
    // A skeleton left under this name is removed first, as the manager will not create a second
    // resource under a name it already holds.
    if (skeletons.resourceExists(name, Ogre::RGN_DEFAULT))
        skeletons.remove(name, Ogre::RGN_DEFAULT);
    // Created as a manual resource, so the manager looks for no file to load it from.
    Ogre::SkeletonPtr skeleton = skeletons.create(name, Ogre::RGN_DEFAULT, true);
    // Marked loaded, so that unloading it frees the bones and animations made below.
    skeleton->load();
    std::vector<Ogre::Bone*> made;
    // Each handle is the bone's index in the list, which is what Track::bone and Vertex::bone
    // refer to.
    for (size_t i = 0; i < bones.size(); ++i) {
        const MeshBuilder::Bone& b = bones[i];
        // Only an earlier parent is honoured; -1, or a parent at or after this bone, leaves it a
        // root at its mesh-space position. A parent at (0,1,0) and a child at (0,2,0) give the
        // child a local position of (0,1,0).
        Ogre::Bone* bone = skeleton->createBone(b.name, static_cast<unsigned short>(i));
        // Bone positions are relative to the parent bone.
        if (b.parent >= 0 && size_t(b.parent) < i) {
            made[size_t(b.parent)]->addChild(bone);
            bone->setPosition(b.position - bones[size_t(b.parent)].position);
        } else {
            bone->setPosition(b.position);
        }
        made.push_back(bone);
    }
    // This runs only after every bone is placed: the initial state is what animations start from,
    // and the binding pose is what skinning measures from.
    for (Ogre::Bone* bone : made)
        bone->setInitialState();
    skeleton->setBindingPose();
    for (const MeshBuilder::Animation& a : animations) {
        Ogre::Animation* animation = skeleton->createAnimation(a.name, a.length);
        // An animation's own keys drive the first bone; tracks that name a bone past the list are
        // dropped.
        if (!a.keys.empty())
            addKeys(animation, made.front(), a.keys);
        for (const MeshBuilder::Track& t : a.tracks)
            if (t.bone < made.size())
                addKeys(animation, made[t.bone], t.keys);
    }
    return skeleton;
}
}  // namespace

bool MeshBuilder::save(const std::string& meshName, const std::string& path) const
{
    // The real materials are scripts the game loads; the mesh file only needs their names, and
    // the engine keeps a sub-mesh's name only for a material it knows.
    auto& materials = Ogre::MaterialManager::getSingleton();
    // Unknown materials are created empty just so their names survive, and they stay registered
    // after save() returns.
    for (const auto& entry : sections_)
        if (!materials.getByName(entry.first))
            materials.create(entry.first, Ogre::RGN_DEFAULT);
    Ogre::ManualObject manual(meshName + "_builder");
    // One block per section in map order, sorted by material name; as in the section, its indices
    // count from the block's first vertex.
    for (const auto& [material, s] : sections_) {
        manual.begin(material, Ogre::RenderOperation::OT_TRIANGLE_LIST);
        for (const Vertex& v : s.vertices) {
            manual.position(v.position);
            manual.normal(v.normal);
            manual.textureCoord(v.uv);
        }
        for (uint32_t i : s.indices)
            manual.index(i);
        manual.end();
    }
    Ogre::MeshPtr mesh = manual.convertToMesh(meshName);
    Ogre::SkeletonPtr skeleton;
    bool ok = true;
    try {
        if (!skeletonName_.empty()) {
            skeleton = buildSkeleton(skeletonName_, bones_, animations_);
            // The manual object made one sub-mesh per section, in the sections' order.
            auto section = sections_.begin();
            for (Ogre::SubMesh* sub : mesh->getSubMeshes()) {
                const std::vector<Vertex>& vertices = (section++)->second.vertices;
                for (size_t v = 0; v < sub->vertexData->vertexCount; ++v) {
                    // Each vertex gets one bone at full weight; a bone past the list, or a vertex
                    // the section lacks, falls back to bone 0.
                    const uint16_t bone = v < vertices.size() && vertices[v].bone < bones_.size() ? vertices[v].bone : 0;
                    sub->addBoneAssignment({static_cast<unsigned>(v), bone, 1.0f});
                }
            }
            mesh->_notifySkeleton(skeleton);
            const std::string dir = std::filesystem::path(path).parent_path().string();
            // Written in the mesh's directory under the name the mesh refers to.
            Ogre::SkeletonSerializer().exportSkeleton(skeleton.get(), dir + "/" + skeletonName_);
        }
        Ogre::MeshSerializer().exportMesh(mesh.get(), path);
    } catch (const Ogre::Exception&) {
        // An engine exception while building or writing only makes save() return false; the
        // cleanup below still runs.
        ok = false;
    }
    // Removed either way, so a later save can create the same names again.
    Ogre::MeshManager::getSingleton().remove(mesh);
    if (skeleton)
        Ogre::SkeletonManager::getSingleton().remove(skeleton);
    return ok;
}
