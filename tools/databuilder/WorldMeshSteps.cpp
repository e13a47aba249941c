// The world's meshes: map props, the battle border, the slow-time bubble and each map's
// collision meshes (made from the map's own node list, so they always match what is drawn).
#include "BuildStep.h"
#include "BuilderEngine.h"
#include "MeshBuilder.h"

#include "platform/Platform.h"
#include "world/scene/SceneCreator.h"

#include <OgreStringConverter.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <ostream>

namespace {

const std::string kMeshDir = "../../Data/Meshes/";

using V3 = Ogre::Vector3;

// The border's wall, round the play area every play uses (x -80 to 80, z -55 to 55, scaled with
// the border): 20 beyond its sides and 22 beyond its ends, room to drive round the saucers at its
// edge and no more. The fountain, the tower and the east house reach into the wall: a gap between
// them and it too narrow for a vehicle still took a probe at its corner, and held it there; the
// crate stack leaves one it can turn in.
constexpr float kWallHalfX = 100.0f, kWallHalfZ = 77.0f, kWallCorner = 22.0f;

// Footprint of a prop for the movement and projectile blockers: box size, centred on the node.
struct Footprint {
    V3 size;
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

void foundryFloor(MeshBuilder& m)
{
    m.addGrid("VT/FoundryFloor", 800, 800, 0, 16, 100);
    // A rail track across the yard, east to west: two rails on sleepers.
    for (float z : {-1.2f, 1.2f})
        m.addBox("VT/Metal", {0, 0.12f, z}, {300, 0.24f, 0.3f}, 0.5f);
    for (float x = -148; x <= 148; x += 2.5f)
        m.addBox("VT/Planks", {x, 0.05f, 0}, {0.8f, 0.1f, 3.6f});
}

const std::map<std::string, Footprint>& footprints()
{
    static const std::map<std::string, Footprint> table = {
        {"town_house_a.mesh", {{24, 20, 16}}}, {"town_house_b.mesh", {{16, 30, 16}}},
        {"town_tower.mesh", {{10, 30, 10}}},   {"town_tree.mesh", {{2, 12, 2}}},
        {"town_fountain.mesh", {{14, 5, 14}}}, {"town_crates.mesh", {{7, 6, 4}}},
        {"foundry_furnace.mesh", {{16, 30, 14}}}, {"foundry_reactor.mesh", {{24, 18, 24}}},
        {"foundry_chimney.mesh", {{7, 46, 7}}},   {"foundry_conveyor.mesh", {{5, 4, 40}}},
        {"foundry_hall.mesh", {{36, 18, 20}}},    {"foundry_crucible.mesh", {{9, 6, 9}}},
    };
    return table;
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
    const std::pair<const char*, std::function<void(MeshBuilder&)>> props[] = {
        {"town_house_a.mesh", houseA}, {"town_house_b.mesh", houseB}, {"town_tower.mesh", tower},
        {"town_tree.mesh", tree},      {"town_fountain.mesh", fountain}, {"town_crates.mesh", crates},
        {"town_lamp.mesh", lamp},      {"town_lamp_lit.mesh", litLamp},
        {"town_house_a_windows.mesh", [](MeshBuilder& m) { litWindows(m, 12, 8, {7.5f}, 6); }},
        {"town_house_b_windows.mesh", [](MeshBuilder& m) { litWindows(m, 8, 8, {7, 14, 19}, 4); }},
        {"foundry_furnace.mesh", furnace}, {"foundry_reactor.mesh", reactor}, {"foundry_chimney.mesh", chimney},
        {"foundry_conveyor.mesh", conveyor}, {"foundry_hall.mesh", hall}, {"foundry_crucible.mesh", crucible},
        {"foundry_barrel.mesh", barrel}, {"foundry_floor.mesh", foundryFloor},
        {"town_ground.mesh", [](MeshBuilder& m) { m.addGrid("VT/Ground", 800, 800, 0, 16, 50); }},
        {"town_road.mesh",
         [](MeshBuilder& m) {
             m.addQuad("VT/Asphalt", {-150, 0.05f, 8}, {150, 0.05f, 8}, {150, 0.05f, -8}, {-150, 0.05f, -8});
             m.addQuad("VT/Asphalt", {-8, 0.06f, 150}, {8, 0.06f, 150}, {8, 0.06f, -150}, {-8, 0.06f, -150});
         }},
        // The battle border: a glowing fence drawn during a play, and a tall wall the rays hit.
        // The wall faces inward only: a vehicle found beyond it is let back in, never held out.
        {"ZV_BattleBorder.mesh",
         [](MeshBuilder& m) {
             m.addRoundedWall("VT/Border", kWallHalfX - kWallCorner, kWallHalfZ - kWallCorner, kWallCorner, 4, 16);
         }},
        {"ZV_WideBorderColl.mesh",
         [](MeshBuilder& m) {
             m.addRoundedWall("VT/Collision", kWallHalfX - kWallCorner, kWallHalfZ - kWallCorner, kWallCorner, 60, 16,
                              -10, false);
         }},
        {"vt_bubble.mesh", [](MeshBuilder& m) { m.addSphere("VT/Bubble", {0, 0, 0}, 1, 16, 24); }},
    };
    bool ok = true;
    for (const auto& [name, make] : props) {
        MeshBuilder m;
        make(m);
        ok = save(m, name, ctx.log) && ok;
    }
    return ok;
}

// For each map folder: blockers from the footprints of its nodes, and a flat floor.
bool buildCollisionMeshes(BuildContext& ctx)
{
    builderEngine();
    bool ok = true;
    for (const std::string& map : platform::listDirectory("../../Data/Scenes")) {
        MapData data;
        if (!SceneCreator::readMapIni(SceneCreator::iniPath(map), data))
            continue;
        MeshBuilder blockers;
        for (const MapData::Node& node : data.nodes) {
            const V3 scale = node.scale == V3::ZERO ? V3::UNIT_SCALE : node.scale;
            // Quarter turns swap the footprint's sides; props are only placed that way.
            const bool quarter = std::lround(node.yaw / 90.0) & 1;
            for (const MapData::Mesh& mesh : node.meshes) {
                const auto it = footprints().find(mesh.meshName);
                if (it == footprints().end())
                    continue;
                V3 size = it->second.size * scale;
                if (quarter)
                    std::swap(size.x, size.z);
                blockers.addBox("VT/Collision", node.position + V3(0, size.y / 2, 0), size);
            }
        }
        std::string prefix = Ogre::StringUtil::replaceAll(Ogre::StringUtil::replaceAll(map, " ", "_"), "/", "_");
        Ogre::StringUtil::toLowerCase(prefix);
        if (!blockers.empty())
            ok = save(blockers, prefix + "_col_block.mesh", ctx.log) && ok;
        MeshBuilder floor;
        floor.addGrid("VT/Collision", 800, 800, 0, 8, 1);
        ok = save(floor, prefix + "_col_floor.mesh", ctx.log) && ok;
    }
    return ok;
}

}  // namespace

DATABUILDER_STEP("world meshes", 10, buildPropMeshes);
DATABUILDER_STEP("collision meshes", 11, buildCollisionMeshes);
