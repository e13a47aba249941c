/*
 * Checks the data builder, a separate executable run through the shell, and the caches and meshes
 * it writes. Two tests read the prepared game tree in place: they compare definitions loaded from
 * their source .ini with the same ones loaded from the built cache, and look game objects up by
 * name and kind in the params library. The others copy parts of the tree into a temporary tree,
 * edit source or map files, run the builder there (optionally only named steps) and check its exit
 * code, printed messages and output files. The last reads a written collision mesh back through
 * Ogre to find where a prop's blocker corners landed.
 */
#include "DefinitionTestTree.h"

#include "GameObjectDefinitionCheck.h"

#include "definitions/AirObjParams.h"
#include "definitions/DificultyData.h"
#include "definitions/GOParamsLibrary.h"
#include "definitions/GroundObjParams.h"
#include "definitions/GroundVehiParams.h"
#include "definitions/OvniParams.h"

#include "world/collision/MeshRayCache.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

namespace {
// Runs the data builder in a tree (only the quoted steps when given); its exit code and what it
// printed.
int runBuilder(const testsupport::TempGameTree& tree, std::string& output, const std::string& steps = "")
{
    const std::string log = tree.path("builder.txt");
    // The builder runs from the tree's work directory with the repository data directory as its
    // argument. Steps are pasted in unquoted, so callers quote each step name themselves, as in
    // "'collision meshes'". stdout and stderr share one file, so output holds both.
    const std::string cmd = "cd '" + tree.workDir() + "' && '" + DATABUILDER_EXECUTABLE + "' '" + REPO_DATA_DIR +
                            "' " + steps + " > '" + log + "' 2>&1";
    const int status = std::system(cmd.c_str());
    output = testsupport::readTextFile(log);
    // std::system returns a wait status. A builder that did not exit normally, such as one killed
    // by a signal, yields -1, which no exit code of 0 to 255 can be.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A definition of the game tree loads from its cache with the values of its source.
template <class T>
void expectSameAsSource(const std::string& name)
{
    SCOPED_TRACE(name);
    // The same name is built twice: one object reads its source .ini, the other is taken as it is
    // after construction. cacheLoaded must be true there, or the field comparison would prove
    // nothing.
    T fromSource(name);
    ASSERT_TRUE(fromSource.readIni());
    const T fromCache(name);
    ASSERT_TRUE(fromCache.cacheLoaded());
    expectSameObjectFields(fromSource, fromCache);
}
}  // namespace

TEST(DataBuilder, GameTreeCarriesCachesBuiltFromItsSources)
{
    // Moves into the game tree's Bin/Game so the relative data paths resolve. The difficulty data
    // is compared on its four AI fire fields only.
    testsupport::ScopedWorkDir cwd(testsupport::gameTreeDir() + "/Bin/Game");
    DificultyData fromSource, fromCache;
    ASSERT_TRUE(fromSource.readIni());
    ASSERT_TRUE(fromCache.readCache());
    EXPECT_EQ(fromCache.aiOvRestFireL, fromSource.aiOvRestFireL);
    EXPECT_EQ(fromCache.aiOvRestFireLadd, fromSource.aiOvRestFireLadd);
    EXPECT_EQ(fromCache.aiOvRestFireH, fromSource.aiOvRestFireH);
    EXPECT_EQ(fromCache.aiOvRestFireHadd, fromSource.aiOvRestFireHadd);

    expectSameAsSource<GroundObjParams>("bastion");
    expectSameAsSource<AirObjParams>("kestrel");
    expectSameAsSource<GroundVehiParams>("abrams");
    expectSameAsSource<GroundVehiParams>("marauder");
    expectSameAsSource<OvniParams>("wisp");
    expectSameAsSource<OvniParams>("monolith");
}

TEST(DataBuilder, EveryGameObjectOfTheTreeLoadsByNameAndKind)
{
    testsupport::ScopedWorkDir cwd(testsupport::gameTreeDir() + "/Bin/Game");
    GOParamsLibrary lib(nullptr);
    EXPECT_NE(lib.getParams("bastion", GameObjectKind::GroundObject), nullptr);
    EXPECT_NE(lib.getParams("kestrel", GameObjectKind::AirObject), nullptr);
    EXPECT_NE(lib.getParams("marauder", GameObjectKind::GroundVehicle), nullptr);

    // The player's vehicle: two treads of two wheels, a turret, a main weapon, dash and sounds.
    const auto* abrams = dynamic_cast<GroundVehiParams*>(lib.getParams("abrams", GameObjectKind::GroundVehicle));
    ASSERT_NE(abrams, nullptr);
    ASSERT_EQ(abrams->getNumTreads(), 2u);
    EXPECT_EQ(abrams->Treads[0].getNumWheels(), 2u);
    EXPECT_EQ(abrams->Treads[1].getNumWheels(), 2u);
    EXPECT_TRUE(abrams->hasTurret);
    EXPECT_FALSE(isAbsentName(abrams->getTurretMesh()));
    EXPECT_TRUE(abrams->HasMainWeapon);
    EXPECT_FALSE(isAbsentName(abrams->MainWeapon));
    EXPECT_GT(abrams->JumpDashRange, 0.0f);
    EXPECT_FALSE(isAbsentName(abrams->getDashReactor()));
    EXPECT_FALSE(isAbsentName(abrams->getEngineSound()));
    EXPECT_FALSE(isAbsentName(abrams->getDashSound()));
    EXPECT_FALSE(isAbsentName(abrams->getCrashSound()));

    // A light and a heavy Ovni.
    const auto* wisp = dynamic_cast<OvniParams*>(lib.getParams("wisp", GameObjectKind::Ovni));
    const auto* monolith = dynamic_cast<OvniParams*>(lib.getParams("monolith", GameObjectKind::Ovni));
    ASSERT_NE(wisp, nullptr);
    ASSERT_NE(monolith, nullptr);
    EXPECT_LT(wisp->HP, monolith->HP);

    // The emplacement has an armed part and a passive one.
    const goParams* bastion = lib.find("bastion");
    // find looks up by name alone, with no kind. Of bastion's two sub-objects, the type 1 one must
    // name a main weapon; the other is type 0.
    ASSERT_EQ(bastion->getNumSubObjs(), 2u);
    EXPECT_EQ(bastion->subObjs[0].subObj_Type, 1u);
    EXPECT_FALSE(isAbsentName(bastion->subObjs[0].MainWeapName));
    EXPECT_EQ(bastion->subObjs[1].subObj_Type, 0u);
}

TEST(DataBuilder, RebuildsSourcesAndRefusesUnknownClasses)
{
    testsupport::TempGameTree tree{"Bin/Game/plugins.cfg", "Data/GamePlay"};
    // Removing the difficulty cache checks that a full run rebuilds it. The added .ini has a
    // section but no [Build] Class, which draws only a message while the exit stays 0.
    std::filesystem::remove(tree.path("Data/System/Dificulty.ZVD"));
    testsupport::writeTextFile(tree.path("Data/GamePlay/notes.ini"), "[Data]\nx = 1\n");

    std::string output;
    ASSERT_EQ(runBuilder(tree, output), 0) << output;
    EXPECT_TRUE(std::filesystem::exists(tree.path("Data/System/Dificulty.ZVD"))) << output;
    EXPECT_NE(output.find("notes.ini names no [Build] Class"), std::string::npos) << output;

    testsupport::writeTextFile(tree.path("Data/GamePlay/odd.ini"), "[Build]\nClass = NoSuchParams\n");
    // A class the builder does not know is fatal: nonzero exit, and the message names the file and
    // the class.
    EXPECT_NE(runBuilder(tree, output), 0);
    EXPECT_NE(output.find("odd.ini: unknown class 'NoSuchParams'"), std::string::npos) << output;
}

// A map's collision meshes are written under the names its [Colisions] gives. What would leave a
// prop without a blocker, or one map's collision in another's file, stops the build and says why.
TEST(DataBuilder, WritesEachMapsCollisionUnderItsOwnNamesOrSaysWhyNot)
{
    // Each case swaps the first occurrence of from for to in one map's map.ini, then runs only the
    // collision step. A case with an empty message must build and leave both the renamed blocker
    // and the floor mesh.
    const struct {
        const char* what;
        const char* map;
        const char* from;
        const char* to;
        const char* message;  // "" when the build goes through
    } cases[] = {
        {"a map with props and no movement blocker named", "Town", "MovBlockMesh = town_col_block.mesh",
         "MovBlockMesh =", "Town: node HouseNorthWest blocks, but [Colisions] names no MovBlockMesh"},
        {"a prop missing from the list", "Foundry", "snMesh_Me_1 = foundry_crucible.mesh",
         "snMesh_Me_1 = foundry_anvil.mesh",
         "Foundry: node Crucible shows foundry_anvil.mesh, which the prop list lacks"},
        {"one file for two maps' different blockers", "Foundry", "MovBlockMesh = foundry_col_block.mesh",
         "MovBlockMesh = town_col_block.mesh", "Town: MovBlockMesh town_col_block.mesh is also named by Foundry"},
        {"a blocker written over a prop's mesh", "Town", "ProjBlockMesh = town_col_shots.mesh",
         "ProjBlockMesh = town_tree.mesh", "Town: ProjBlockMesh town_tree.mesh is a prop's own mesh"},
        {"a file the builder never makes", "Town", "MovFloor2Mesh =", "MovFloor2Mesh = town_ramps.mesh",
         "Town: MovFloor2Mesh town_ramps.mesh: the builder makes one flat floor"},
        {"one file for a map's blockers of vehicles and of shots, which differ", "Town",
         "ProjBlockMesh = town_col_shots.mesh", "ProjBlockMesh = town_col_block.mesh",
         "Town: ProjBlockMesh town_col_block.mesh is also named by Town, for other collision"},
        {"a blocker under a name of the map's own", "Town", "town_col_block.mesh", "square_walls.mesh", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh tree per case keeps one case's edit from reaching the next.
        testsupport::TempGameTree tree{"Bin/Game/plugins.cfg", "Data/Scenes"};
        const std::string ini = tree.path(std::string("Data/Scenes/") + c.map + "/map.ini");
        std::string text = testsupport::readTextFile(ini);
        ASSERT_NE(text.find(c.from), std::string::npos) << c.from;
        text.replace(text.find(c.from), std::string(c.from).size(), c.to);
        testsupport::writeTextFile(ini, text);
        std::string output;
        const int code = runBuilder(tree, output, "'collision meshes'");
        if (*c.message) {
            EXPECT_NE(code, 0) << output;
            EXPECT_NE(output.find(c.message), std::string::npos) << output;
        } else {
            EXPECT_EQ(code, 0) << output;
            EXPECT_TRUE(std::filesystem::exists(tree.path("Data/Meshes/square_walls.mesh"))) << output;
            EXPECT_TRUE(std::filesystem::exists(tree.path("Data/Meshes/town_col_floor.mesh"))) << output;
        }
    }
}

// A prop's blocker is its box turned, scaled and moved as the scene places the prop, whatever the
// turn, on a node that hangs from another node too.
TEST(DataBuilder, BlockersTurnAndHangWithTheirProps)
{
    testsupport::TempGameTree tree{"Bin/Game/plugins.cfg", "Data/Scenes"};
    const std::string ini = tree.path("Data/Scenes/Town/map.ini");
    std::string text = testsupport::readTextFile(ini);
    ASSERT_NE(text.find("nSNodes = 24"), std::string::npos);
    // The node count must grow by one for the added node to be read. 12 is the length of "nSNodes
    // = 24".
    text.replace(text.find("nSNodes = 24"), 12, "nSNodes = 25");
    // HouseNorthEast stands at (65, 0, -92), turned 90 degrees.
    text.replace(text.find("[static_0]"), 0,
                 "[sn_25]\nsn_name = Hanging\nsn_IsSubNode = true\nsn_ParentSn_name = HouseNorthEast\n"
                 "sn_Pos = 10 0 0\nsn_Yaw = 30\nsn_Scale = 1.5 1 1.5\nsn_nMeshes = 1\nsn_nReacts = 0\n"
                 "snMesh_Vis_1 = true\nsnMesh_Me_1 = town_tree.mesh\nsnMesh_Na_1 = HangingTree\n\n");
    testsupport::writeTextFile(ini, text);
    std::string output;
    ASSERT_EQ(runBuilder(tree, output, "'collision meshes'"), 0) << output;

    testsupport::HeadlessOgre engine;
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.addResourceLocation(tree.path("Data/Meshes"), "FileSystem", "BuiltBlockers");
    groups.initialiseResourceGroup("BuiltBlockers");
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().load("town_col_block.mesh", "BuiltBlockers");
    std::vector<Ogre::Vector3> vertices;
    std::vector<uint32_t> triangles;
    // Extraction with an identity transform leaves the vertices where the builder wrote them, so
    // they compare directly with world points.
    MeshRayCache::extract(*mesh, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, Ogre::Vector3::UNIT_SCALE, vertices,
                          triangles);
    // The tree's box is 2 by 12 by 2; the yaw of 90 takes the node's +x to -z.
    const Ogre::Vector3 at(65, 0, -102);
    const Ogre::Quaternion turn(Ogre::Degree(120), Ogre::Vector3::UNIT_Y);
    for (float x : {-1.5f, 1.5f})
        for (float y : {0.0f, 12.0f})
            for (float z : {-1.5f, 1.5f}) {
                // The box's half-width of 1 scaled by 1.5 gives ±1.5 on x and z, and its height
                // runs from 0 to 12. Each of the eight corners must be matched by some vertex
                // within 1e-3.
                const Ogre::Vector3 corner = at + turn * Ogre::Vector3(x, y, z);
                EXPECT_TRUE(std::any_of(vertices.begin(), vertices.end(),
                                        [&](const Ogre::Vector3& v) { return v.distance(corner) < 1e-3f; }))
                    << "no blocker corner at " << corner;
            }
}
