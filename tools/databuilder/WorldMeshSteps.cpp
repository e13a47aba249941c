// The world's meshes: map props, the battle border, the slow-time bubble and each map's
// collision meshes (made from the map's own nodes and static geometry, so they always match what
// is drawn).
#include "BuildStep.h"
#include "BuilderEngine.h"
#include "MeshBuilder.h"

#include "platform/Platform.h"
#include "world/scene/SceneCreator.h"

#include <OgreMath.h>
#include <OgreQuaternion.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string kMeshDir = "../../Data/Meshes/";

using V3 = Ogre::Vector3;

// The border's wall, round the play area every play uses (x -80 to 80, z -55 to 55, scaled with
// the border): 20 beyond its sides and 22 beyond its ends, room to drive round the saucers at its
// edge and no more. No prop reaches into it or stands along it: each stands wholly inside it or
// wholly beyond it at every scale a play draws it at, so the fence never cuts a house in two, and
// the props inside it leave room to turn between them and the wall.
constexpr float kWallHalfX = 100.0f, kWallHalfZ = 77.0f, kWallCorner = 22.0f;

// What stops a vehicle or a shot at a prop: a box in the prop's own axes, or for a round prop an
// upright prism round its middle, standing on the ground under its middle unless a centre is
// given, turned, scaled and moved as the map places the prop. A box round a round prop stands off
// its rim at the corners (a 14-wide basin's box by 2.9), and a tank coming in on the diagonal
// stops short of what it sees. What nothing can run into (flat ground, overlays, the border
// itself) says so with none().
class Blocker {
public:
    static Blocker box(const V3& size) { return {true, true, size, V3(0, size.y / 2, 0), 0}; }
    static Blocker box(const V3& size, const V3& centre) { return {true, true, size, centre, 0}; }
    // A prism of `sides` (even) corners at `radius` from the prop's upright axis, the first on
    // its +x side as a drawn cylinder's are: with the drawn cylinder's count, its faces lie on
    // the drawn ones.
    static Blocker round(float radius, float height, int sides)
    {
        return {true, true, V3(2 * radius, height, 2 * radius), V3(0, height / 2, 0), sides};
    }
    static Blocker none() { return {false, false, V3::ZERO, V3::ZERO, 0}; }
    // The same, stopping vehicles and letting shots by.
    Blocker vehiclesOnly() const { return {true, false, span_, centre_, sides_}; }
    bool blocks() const { return vehicles_; }
    bool stopsShots() const { return shots_; }
    // The whole width, height and depth it takes: a box's sides; a round one's diameter across
    // (x and z) and its height.
    const V3& span() const { return span_; }
    const V3& centre() const { return centre_; }
    int sides() const { return sides_; }  // 0 for a box

private:
    Blocker(bool vehicles, bool shots, const V3& span, const V3& centre, int sides)
        : vehicles_(vehicles), shots_(shots), span_(span), centre_(centre), sides_(sides)
    {
    }
    bool vehicles_, shots_;
    V3 span_, centre_;
    int sides_;
};

void houseA(MeshBuilder& m)
{
    m.addBox("VT/Bricks", {0, 6, 0}, {24, 12, 16}, 0.125f);
    m.addBox("VT/Roof", {0, 12.5f, 0}, {26, 1, 18}, 0.125f);
    m.addBox("VT/Planks", {0, 2.5f, 8.05f}, {3, 5, 0.2f});
}

void houseB(MeshBuilder& m)
{
    m.addBox("VT/Concrete", {0, 11, 0}, {16, 22, 16}, 0.1f);
    m.addBox("VT/Roof", {0, 22.5f, 0}, {17, 1, 17}, 0.125f);
    m.addBox("VT/Planks", {0, 2.5f, 8.05f}, {3, 5, 0.2f});
}

void tower(MeshBuilder& m)
{
    for (float x : {-4.f, 4.f})
        for (float z : {-4.f, 4.f})
            m.addBox("VT/Planks", {x, 9, z}, {1, 18, 1});
    m.addCylinder("VT/Concrete", {0, 18, 0}, 6, 8, 20);
    m.addCone("VT/Roof", {0, 26, 0}, 6.5f, 0, 4, 20);
}

void tree(MeshBuilder& m)
{
    m.addCylinder("VT/Bark", {0, 0, 0}, 0.7f, 6, 8);
    m.addSphere("VT/Leaves", {0, 8, 0}, 4, 8, 12, 1.2f);
}

void fountain(MeshBuilder& m)
{
    m.addCylinder("VT/Concrete", {0, 0, 0}, 7, 1.2f, 24);
    m.addCylinder("VT/Concrete", {0, 1.2f, 0}, 1.2f, 3, 12);
    m.addCylinder("VT/Concrete", {0, 4.2f, 0}, 3, 0.6f, 16);
}

void crates(MeshBuilder& m)
{
    m.addBox("VT/Planks", {0, 1.5f, 0}, {3, 3, 3});
    m.addBox("VT/Planks", {3.2f, 1.5f, 0.5f}, {3, 3, 3});
    m.addBox("VT/Planks", {1.6f, 4.5f, 0.2f}, {3, 3, 3});
}

void lamp(MeshBuilder& m)
{
    m.addCylinder("VT/Concrete", {0, 0, 0}, 0.25f, 7, 8);
    m.addSphere("VT/Bubble", {0, 7.5f, 0}, 0.8f, 6, 8);
}

// The same lamp at night: its head glows by itself and it casts a pool of light on the street.
void litLamp(MeshBuilder& m)
{
    m.addCylinder("VT/Concrete", {0, 0, 0}, 0.25f, 7, 8);
    m.addSphere("VT/LampGlow", {0, 7.5f, 0}, 0.8f, 6, 8);
    m.addDisc("VT/LampPool", {0, 0.08f, 0}, 9, 24, 1);
}

// The houses' lit windows at night, just off their walls (above the doors): a row of windows
// along each face at each height, the faces `halfX` and `halfZ` from the middle.
void litWindows(MeshBuilder& m, float halfX, float halfZ, std::initializer_list<float> heights, float spacing)
{
    const float w = 1.4f, h = 1.2f, out = 0.06f;
    for (int face = 0; face < 4; ++face) {
        const float half = face % 2 ? halfX : halfZ;    // the face's distance from the middle
        const float along = face % 2 ? halfZ : halfX;   // half its length
        MeshBuilder row;
        const int count = std::max(1, int(2 * along / spacing) - 1);
        for (float y : heights)
            for (int i = 0; i < count; ++i) {
                const float x = (float(i) - float(count - 1) / 2) * spacing;
                row.addQuad("VT/Window", {x - w, y - h, half + out}, {x + w, y - h, half + out},
                            {x + w, y + h, half + out}, {x - w, y + h, half + out});
            }
        m.append(row, Ogre::Quaternion(Ogre::Degree(90.0f * float(face)), V3::UNIT_Y), V3::ZERO);
    }
}

// The square's furniture: low enough that the play camera sees a tank over it.
// A bench faces +z: its back is on the -z side.
void bench(MeshBuilder& m)
{
    m.addBox("VT/Planks", {0, 0.8f, 0.05f}, {4, 0.18f, 0.9f});
    m.addBox("VT/Planks", {0, 1.3f, -0.42f}, {4, 0.7f, 0.14f});
    for (float x : {-1.6f, 1.6f})
        m.addBox("VT/Concrete", {x, 0.4f, 0}, {0.3f, 0.8f, 1.0f});
}

void planter(MeshBuilder& m)
{
    m.addBox("VT/Concrete", {0, 0.5f, 0}, {3, 1, 3}, 0.25f);
    m.addSphere("VT/Leaves", {0, 1.5f, 0}, 1.3f, 6, 10, 0.7f);
}

void lowWall(MeshBuilder& m)
{
    m.addBox("VT/Bricks", {0, 0.55f, 0}, {10, 1.1f, 0.8f}, 0.125f);
    m.addBox("VT/Concrete", {0, 1.18f, 0}, {10.2f, 0.16f, 1.0f});
}

// A market stall: a counter with its goods under a plank roof on four posts; it faces +z. No
// higher than a tank: the saucers fly over it, and a tank's shots at them clear it.
void marketStall(MeshBuilder& m)
{
    m.addBox("VT/Planks", {0, 0.5f, 0.6f}, {6, 1.0f, 1.4f});
    for (float x : {-2.9f, 2.9f})
        for (float z : {-1.5f, 1.5f})
            m.addBox("VT/Planks", {x, 1.2f, z}, {0.2f, 2.4f, 0.2f});
    m.addBox("VT/Roof", {0, 2.45f, 0}, {6.6f, 0.15f, 3.6f}, 0.125f);
    for (float x : {-2.0f, -0.7f, 0.6f, 1.9f})
        m.addBox(x < 0 ? "VT/Leaves" : "VT/Rust", {x, 1.2f, 0.6f}, {1.0f, 0.4f, 1.0f});
    m.addBox("VT/Planks", {0, 0.45f, -1.2f}, {5.6f, 0.9f, 0.9f});
}

// The town's streets, flat on the ground, each whole from end to end: they run under the fence
// as the ground does, at every scale it is drawn at. The north street ends at the house at its
// head. The texture's lines run along a street (its edges and middle), its grain square.
void street(MeshBuilder& m, float x0, float x1, float y)
{
    const float u0 = x0 / 16, u1 = x1 / 16;
    m.addQuad("VT/Asphalt", {x0, y, 8}, {x1, y, 8}, {x1, y, -8}, {x0, y, -8}, {u0, 1}, {u1, 1}, {u1, 0}, {u0, 0});
}

// The east-west street from x0 to x1, and the north-south one from z0 to z1 over it.
void streets(MeshBuilder& m, float x0, float x1, float z0, float z1)
{
    street(m, x0, x1, 0.05f);
    MeshBuilder along;
    street(along, -z1, -z0, 0.06f);
    m.append(along, Ogre::Quaternion(Ogre::Degree(90), V3::UNIT_Y), V3::ZERO);
}

// The square's paving, inside the small border.
void paving(MeshBuilder& m)
{
    m.addQuad("VT/Concrete", {-45, 0.03f, 33}, {45, 0.03f, 33}, {45, 0.03f, -33}, {-45, 0.03f, -33}, {0, 22},
              {30, 22}, {30, 0}, {0, 0});
}

// The foundry. Furnaces face +z: their glowing mouths are the front.
void furnace(MeshBuilder& m)
{
    m.addBox("VT/Bricks", {0, 6, 0}, {16, 12, 14}, 0.125f);
    m.addBox("VT/Molten", {0, 3, 7.05f}, {7, 5, 0.2f});
    m.addBox("VT/Rust", {0, 6.2f, 7.3f}, {9, 0.8f, 0.8f});
    m.addCone("VT/Rust", {0, 12, 0}, 7, 2.2f, 6, 16);
    m.addCylinder("VT/Rust", {0, 18, 0}, 2, 10, 12);
}

// The glowing reactor the yard feeds: an open core of molten metal in a ring of steel.
void reactor(MeshBuilder& m)
{
    m.addCylinder("VT/Concrete", {0, 0, 0}, 12, 3, 24);
    m.addCylinder("VT/Molten", {0, 3, 0}, 5, 15, 20);
    for (int i = 0; i < 8; ++i) {
        const float a = float(i) * 3.14159265f / 4;
        m.addBox("VT/Metal", {std::cos(a) * 8, 9, std::sin(a) * 8}, {2, 12, 2});
    }
    m.addCylinder("VT/Rust", {0, 15, 0}, 10, 1.2f, 24);
    m.addCylinder("VT/Hazard", {0, 3, 0}, 11, 0.6f, 24);
}

void chimney(MeshBuilder& m)
{
    m.addCylinder("VT/Bricks", {0, 0, 0}, 3.2f, 44, 16);
    m.addCylinder("VT/Rust", {0, 40, 0}, 3.7f, 2, 16);
}

// A conveyor along z: a running belt on legs between striped rails, ingots riding on it.
void conveyor(MeshBuilder& m)
{
    m.addBox("VT/Belt", {0, 2.3f, 0}, {4, 0.3f, 40}, 0.25f);
    for (float x : {-2.3f, 2.3f})
        m.addBox("VT/Hazard", {x, 2.4f, 0}, {0.6f, 0.9f, 40}, 0.25f);
    for (float z = -18; z <= 18; z += 9)
        for (float x : {-2.0f, 2.0f})
            m.addBox("VT/Metal", {x, 1, z}, {0.6f, 2, 0.6f});
    for (float z : {-12.f, -3.f, 8.f, 15.f})
        m.addBox("VT/Rust", {0, 2.9f, z}, {2.2f, 0.9f, 1.4f});
}

void hall(MeshBuilder& m)
{
    m.addBox("VT/Metal", {0, 8, 0}, {36, 16, 20}, 0.125f);
    m.addBox("VT/Rust", {0, 16.5f, 0}, {38, 1, 22}, 0.125f);
    m.addBox("VT/Hazard", {0, 4, 10.05f}, {10, 8, 0.2f}, 0.25f);
}

// A ladle of molten metal on its stand.
void crucible(MeshBuilder& m)
{
    for (float x : {-3.5f, 3.5f})
        m.addBox("VT/Metal", {x, 2.5f, 0}, {0.8f, 5, 0.8f});
    m.addCone("VT/Rust", {0, 1, 0}, 2.5f, 4, 4.5f, 16);
    m.addDisc("VT/Molten", {0, 5.3f, 0}, 3.8f, 16, 1);
}

void barrel(MeshBuilder& m)
{
    m.addCylinder("VT/Rust", {0, 0, 0}, 0.9f, 2.2f, 10);
    m.addCylinder("VT/Hazard", {0, 1.5f, 0}, 0.95f, 0.3f, 10, false);
}

void foundryFloor(MeshBuilder& m) { m.addGrid("VT/FoundryFloor", 800, 800, 0, 16, 100); }

// The rail track across the yard, east to west from x0 to x1: two rails on sleepers, low enough to
// drive over, whole from end to end: it runs under the fence as the floor does.
void rails(MeshBuilder& m, float x0, float x1)
{
    for (float z : {-1.2f, 1.2f})
        m.addBox("VT/Metal", {(x0 + x1) / 2, 0.12f, z}, {x1 - x0, 0.24f, 0.3f}, 0.5f);
    for (float x = x0 + 0.4f; x <= x1 - 0.4f; x += 2.5f)
        m.addBox("VT/Planks", {x, 0.05f, 0}, {0.8f, 0.1f, 3.6f});
}

// The yard's clutter, low enough that the play camera sees a tank over it.
void pallet(MeshBuilder& m)
{
    for (float z : {-1.0f, 0.0f, 1.0f})
        m.addBox("VT/Planks", {0, 0.12f, z}, {2.4f, 0.24f, 0.3f});
    m.addBox("VT/Planks", {0, 0.3f, 0}, {2.4f, 0.12f, 2.4f});
    m.addBox("VT/Metal", {0, 0.9f, 0}, {2.0f, 1.1f, 2.0f}, 0.5f);
}

void ingotStack(MeshBuilder& m)
{
    for (int layer = 0; layer < 3; ++layer)
        for (int i = 0; i < 4; ++i) {
            const float along = -0.9f + 0.6f * float(i);
            const float y = 0.2f + 0.4f * float(layer);
            if (layer % 2)
                m.addBox("VT/Rust", {along, y, 0}, {0.45f, 0.38f, 2.2f});
            else
                m.addBox("VT/Rust", {0, y, along}, {2.2f, 0.38f, 0.45f});
        }
}

// A tipping cart of slag: its tub on a frame and four wheels; it runs along x.
void cart(MeshBuilder& m)
{
    m.addBox("VT/Metal", {0, 0.7f, 0}, {3, 0.3f, 1.6f});
    for (float x : {-1.0f, 1.0f})
        for (float z : {-0.85f, 0.85f})
            m.addBox("VT/Metal", {x, 0.35f, z}, {0.7f, 0.7f, 0.15f});
    m.addCone("VT/Rust", {0, 0.85f, 0}, 1.0f, 1.45f, 1.1f, 12);
    m.addDisc("VT/Molten", {0, 1.9f, 0}, 1.3f, 12, 1);
}

// A small furnace in the yard, its mouth to +z; no higher than a tank, as the yard's clutter.
void lowFurnace(MeshBuilder& m)
{
    m.addBox("VT/Bricks", {0, 1.0f, 0}, {8, 2.0f, 7}, 0.125f);
    m.addBox("VT/Molten", {0, 0.75f, 3.55f}, {3.5f, 1.1f, 0.2f});
    m.addBox("VT/Rust", {0, 1.55f, 3.7f}, {4.5f, 0.4f, 0.5f});
    m.addCone("VT/Rust", {0, 2.0f, -0.5f}, 3.0f, 1.2f, 0.55f, 12);
}

// Every prop the builder makes, once: its mesh, how it is built, and what blocks at it.
struct Prop {
    Prop(const char* mesh, std::function<void(MeshBuilder&)> build, Blocker blocker)
        : mesh(mesh), build(std::move(build)), blocker(blocker)
    {
    }
    std::string mesh;
    std::function<void(MeshBuilder&)> build;
    Blocker blocker;
};

// The lamp's post and head, by day and lit alike: an octagon round the post, on the post's own
// corners, 0.9 beyond them and at least 2 across (as wide as a tree trunk's box): a blocker as
// thin as the post slips between a vehicle's probes, and the post then stands inside the hull.
// Shots pass: a blocker that wide round so thin a post would stop shots that plainly miss it.
const Blocker kLampPost = Blocker::round(1.15f, 8.4f, 8).vehiclesOnly();

const std::vector<Prop>& props()
{
    static const std::vector<Prop> list = {
        {"town_house_a.mesh", houseA, Blocker::box({24, 20, 16})},
        {"town_house_b.mesh", houseB, Blocker::box({16, 30, 16})},
        {"town_tower.mesh", tower, Blocker::box({10, 30, 10})},
        {"town_tree.mesh", tree, Blocker::box({2, 12, 2})},
        {"town_fountain.mesh", fountain, Blocker::round(7, 5, 24)},
        // The stack leans to +x of its node: the box goes where the crates are.
        {"town_crates.mesh", crates, Blocker::box({6.6f, 6, 4}, {1.6f, 3, 0.25f})},
        {"town_bench.mesh", bench, Blocker::box({4.2f, 1.8f, 1.2f})},
        {"town_planter.mesh", planter, Blocker::box({3, 2.4f, 3})},
        {"town_low_wall.mesh", lowWall, Blocker::box({10.2f, 1.3f, 1})},
        {"town_stall.mesh", marketStall, Blocker::box({6.6f, 2.6f, 3.6f})},
        {"town_lamp.mesh", lamp, kLampPost},
        {"town_lamp_lit.mesh", litLamp, kLampPost},  // its pool of light lies flat on the street
        // Lit panes just off the house's walls, which the house's own box covers.
        {"town_house_a_windows.mesh", [](MeshBuilder& m) { litWindows(m, 12, 8, {7.5f}, 6); }, Blocker::none()},
        {"town_house_b_windows.mesh", [](MeshBuilder& m) { litWindows(m, 8, 8, {7, 14, 19}, 4); }, Blocker::none()},
        {"foundry_furnace.mesh", furnace, Blocker::box({16, 30, 14})},
        {"foundry_reactor.mesh", reactor, Blocker::round(12, 18, 24)},
        {"foundry_chimney.mesh", chimney, Blocker::box({7, 46, 7})},
        {"foundry_conveyor.mesh", conveyor, Blocker::box({5, 4, 40})},
        {"foundry_hall.mesh", hall, Blocker::box({36, 18, 20})},
        // Round its bowl's rim and its legs' outer corners.
        {"foundry_crucible.mesh", crucible, Blocker::round(4.05f, 6, 16)},
        {"foundry_barrel.mesh", barrel, Blocker::box({2, 2.4f, 2})},
        {"foundry_pallet.mesh", pallet, Blocker::box({2.4f, 1.5f, 2.4f})},
        {"foundry_ingots.mesh", ingotStack, Blocker::box({2.4f, 1.3f, 2.4f})},
        {"foundry_cart.mesh", cart, Blocker::box({3.2f, 2.0f, 2.9f})},
        {"foundry_furnace_low.mesh", lowFurnace, Blocker::box({8, 2.6f, 7.6f}, {0, 1.3f, 0.3f})},
        // The floors and what lies flat on them: the yard's rails and sleepers are low enough to
        // drive over.
        {"foundry_floor.mesh", foundryFloor, Blocker::none()},
        {"foundry_rails.mesh", [](MeshBuilder& m) { rails(m, -150, 150); }, Blocker::none()},
        {"town_ground.mesh", [](MeshBuilder& m) { m.addGrid("VT/Ground", 800, 800, 0, 16, 50); }, Blocker::none()},
        {"town_paving.mesh", paving, Blocker::none()},
        {"town_streets.mesh", [](MeshBuilder& m) { streets(m, -150, 150, -80, 150); }, Blocker::none()},
        // The battle border: a glowing fence drawn during a play, and a tall wall the rays hit.
        // The wall faces inward only: a vehicle found beyond it is let back in, never held out.
        // They are the border itself, placed by the play rather than by a map.
        {"ZV_BattleBorder.mesh",
         [](MeshBuilder& m) {
             m.addRoundedWall("VT/Border", kWallHalfX - kWallCorner, kWallHalfZ - kWallCorner, kWallCorner, 4, 16);
         },
         Blocker::none()},
        {"ZV_WideBorderColl.mesh",
         [](MeshBuilder& m) {
             m.addRoundedWall("VT/Collision", kWallHalfX - kWallCorner, kWallHalfZ - kWallCorner, kWallCorner, 60, 16,
                              -10, false);
         },
         Blocker::none()},
        // The slow-time bubble, an effect round a vehicle.
        {"vt_bubble.mesh", [](MeshBuilder& m) { m.addSphere("VT/Bubble", {0, 0, 0}, 1, 16, 24); }, Blocker::none()},
    };
    return list;
}

const Prop* findProp(const std::string& mesh)
{
    for (const Prop& p : props())
        if (p.mesh == mesh)
            return &p;
    return nullptr;
}

bool save(MeshBuilder& m, const std::string& name, std::ostream& log)
{
    if (!m.save(name, kMeshDir + name)) {
        log << "meshes: cannot write " << name << "\n";
        return false;
    }
    return true;
}

bool buildPropMeshes(BuildContext& ctx)
{
    builderEngine();
    std::filesystem::create_directories(kMeshDir);
    bool ok = true;
    for (const Prop& prop : props()) {
        MeshBuilder m;
        prop.build(m);
        ok = save(m, prop.mesh, ctx.log) && ok;
    }
    return ok;
}

// Where the map puts a node's meshes or an instance: world = position + orientation * (scale * v).
struct Pose {
    V3 position = V3::ZERO;
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    V3 scale = V3::UNIT_SCALE;
};

// A node's pose as the scene creator gives it: its own turn (a quaternion, or yaw, pitch and roll
// in that order about its own axes) and scale, under the earlier node it hangs from, if any.
Pose nodePose(const MapData& data, size_t index)
{
    const MapData::Node& node = data.nodes[index];
    Pose own;
    own.position = node.position;
    if (node.useQuaternion) {
        own.orientation = node.orientation;
        own.orientation.normalise();
    } else {
        own.orientation = Ogre::Quaternion(Ogre::Degree(node.yaw), V3::UNIT_Y) *
                          Ogre::Quaternion(Ogre::Degree(node.pitch), V3::UNIT_X) *
                          Ogre::Quaternion(Ogre::Degree(node.roll), V3::UNIT_Z);
    }
    if (node.scale != V3::ZERO)
        own.scale = node.scale;
    const std::string& parent = node.parentName;
    if (!node.subNode || parent == "root" || parent == "Root" || parent == "ROOT")
        return own;
    for (size_t i = 0; i < index; ++i)
        if (data.nodes[i].name == parent) {
            const Pose up = nodePose(data, i);
            return {up.position + up.orientation * (up.scale * own.position), up.orientation * own.orientation,
                    up.scale * own.scale};
        }
    return own;  // no such node before it: the scene creator hangs it from the root
}

// A prop's blocker, turned and scaled with the prop, so any turn is covered.
struct PlacedBlocker {
    V3 centre, span;  // scaled, in the prop's axes
    int sides;        // 0 for a box
    Ogre::Quaternion orientation;
    V3 position;
};

PlacedBlocker placeBlocker(const Blocker& b, const Pose& pose)
{
    const V3 span = b.span() * pose.scale;
    return {b.centre() * pose.scale, V3(std::fabs(span.x), std::fabs(span.y), std::fabs(span.z)), b.sides(),
            pose.orientation, pose.position};
}

std::ostream& operator<<(std::ostream& out, const PlacedBlocker& b)
{
    return out << b.centre << ' ' << b.span << ' ' << b.sides << ' ' << b.orientation << ' ' << b.position;
}

// An upright prism with its corners round the centre on an ellipse across the span's x and z, the
// first on +x as a drawn cylinder's are, its faces outward: rays stop at front faces only.
void addPrism(MeshBuilder& m, const V3& centre, const V3& span, int sides)
{
    const float y0 = centre.y - span.y / 2, y1 = centre.y + span.y / 2;
    std::vector<V3> ring;
    for (int i = 0; i < sides; ++i) {
        const float a = 2.0f * Ogre::Math::PI * float(i) / float(sides);
        ring.emplace_back(centre.x + std::cos(a) * span.x / 2, 0.0f, centre.z - std::sin(a) * span.z / 2);
    }
    const V3 up(0, y1, 0), down(0, y0, 0);
    for (int i = 0; i < sides; ++i) {
        const V3& p = ring[i];
        const V3& q = ring[(i + 1) % sides];
        m.addQuad("VT/Collision", p + down, q + down, q + up, p + up);
    }
    // The caps, as quads fanned from the first corner (the count is even).
    for (int i = 1; i + 2 < sides + 1; i += 2) {
        const V3& a = ring[0];
        const V3& b = ring[i];
        const V3& c = ring[i + 1];
        const V3& d = ring[(i + 2) % sides];
        m.addQuad("VT/Collision", a + up, b + up, c + up, d + up);
        m.addQuad("VT/Collision", d + down, c + down, b + down, a + down);
    }
}

void addBlocker(MeshBuilder& out, const Blocker& b, const Pose& pose)
{
    const PlacedBlocker placed = placeBlocker(b, pose);
    MeshBuilder shape;
    if (placed.sides == 0)
        shape.addBox("VT/Collision", placed.centre, placed.span);
    else
        addPrism(shape, placed.centre, placed.span, placed.sides);
    out.append(shape, placed.orientation, placed.position);
}

// For each map folder, the collision meshes its [Colisions] names, made from the map itself: the
// blockers of its props and static geometry under the movement and projectile blockers' names (the
// latter without the boxes shots pass), a flat floor under the first movement floor's and the
// projectile floor's. A map whose props block but that names no movement blocker, a mesh missing
// from the prop list, and one file named for two different collisions stop the build.
bool buildCollisionMeshes(BuildContext& ctx)
{
    builderEngine();
    std::filesystem::create_directories(kMeshDir);
    static const char* const kKeys[7] = {"MovBlockMesh",  "ProjBlockMesh", "MovFloor1Mesh", "MovFloor2Mesh",
                                         "MovFloor3Mesh", "MovFloor4Mesh", "ProjFloorMesh"};
    bool ok = true;
    std::map<std::string, std::pair<std::string, std::string>> made;  // file: the map, what it holds
    for (const std::string& map : platform::listDirectory("../../Data/Scenes")) {
        const auto fail = [&](const std::string& why) {
            ctx.log << "collision meshes: " << map << ": " << why << "\n";
            ok = false;
        };
        if (!platform::fileExists(SceneCreator::iniPath(map)))
            continue;
        MapData data;
        std::string problem;
        if (!SceneCreator::readMapIni(SceneCreator::iniPath(map), data, &problem)) {
            fail("map.ini " + problem);
            continue;
        }
        MeshBuilder blockers[2];  // of vehicles, of shots
        std::ostringstream held[2];  // their figures: two names of one file must agree
        held[0].precision(9);
        held[1].precision(9);
        std::string firstBlocking;
        const auto place = [&](const std::string& mesh, const Pose& pose, const std::string& what) {
            const Prop* prop = findProp(mesh);
            if (!prop) {
                fail(what + " shows " + mesh + ", which the prop list lacks (list it with its blocker)");
                return;
            }
            if (!prop->blocker.blocks())
                return;
            for (int kind : {0, 1})
                if (kind == 0 || prop->blocker.stopsShots()) {
                    addBlocker(blockers[kind], prop->blocker, pose);
                    held[kind] << placeBlocker(prop->blocker, pose) << '\n';
                }
            if (firstBlocking.empty())
                firstBlocking = what;
        };
        for (size_t i = 0; i < data.nodes.size(); ++i)
            for (const MapData::Mesh& mesh : data.nodes[i].meshes)
                place(mesh.meshName, nodePose(data, i), "node " + data.nodes[i].name);
        for (const MapData::Static& s : data.statics)
            for (size_t k = 0; k < s.instances.size(); ++k)
                place(s.meshName, {s.instances[k].position, s.instances[k].orientation, s.instances[k].scale},
                      "static geometry " + s.name + " instance " + std::to_string(k + 1));

        const auto write = [&](int slot, MeshBuilder& mesh, const std::string& content) {
            const std::string& file = data.collisionMeshes[slot];
            if (file.empty())
                return;
            if (findProp(file)) {
                fail(std::string(kKeys[slot]) + " " + file + " is a prop's own mesh");
                return;
            }
            const auto [it, fresh] = made.emplace(file, std::make_pair(map, content));
            if (!fresh) {
                if (it->second.second != content)
                    fail(std::string(kKeys[slot]) + " " + file + " is also named by " + it->second.first +
                         ", for other collision");
                return;
            }
            ok = save(mesh, file, ctx.log) && ok;
        };
        for (int slot : {0, 1}) {
            if (blockers[slot].empty()) {
                if (!data.collisionMeshes[slot].empty())
                    fail(std::string(kKeys[slot]) + " " + data.collisionMeshes[slot] +
                         " is named, but no prop of the map " + (slot == 0 ? "stops vehicles" : "stops shots"));
                continue;
            }
            write(slot, blockers[slot], held[slot].str());
        }
        if (!blockers[0].empty() && data.collisionMeshes[0].empty())
            fail(firstBlocking + " blocks, but [Colisions] names no MovBlockMesh to hold the blockers");
        MeshBuilder floor;
        floor.addGrid("VT/Collision", 800, 800, 0, 8, 1);
        for (int slot : {2, 6})
            write(slot, floor, "flat floor");
        for (int slot : {3, 4, 5})
            if (!data.collisionMeshes[slot].empty())
                fail(std::string(kKeys[slot]) + " " + data.collisionMeshes[slot] +
                     ": the builder makes one flat floor, named by MovFloor1Mesh and ProjFloorMesh");
    }
    return ok;
}

}  // namespace

DATABUILDER_STEP("world meshes", 10, buildPropMeshes);
DATABUILDER_STEP("collision meshes", 11, buildCollisionMeshes);
