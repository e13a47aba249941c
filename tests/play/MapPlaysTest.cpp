// The map a mode names, as the tests and the benchmarks read it: the same map and border scale the
// game takes from the rules file, the table of every map at each scale its rules files play, and
// the check that a world really built the map it was asked for.
#include "headless/HeadlessWorld.h"
#include "headless/MapPlays.h"
#include "play/GameRulesManager.h"
#include "play/RulesTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace map_plays {

namespace fs = std::filesystem;

// However the file writes them, the helper reads the Scene and the BorderScale the game does: the
// map the mode's cache keeps for the play (built by the game's own reader) and the scale its rules
// read.
TEST(ModeMap, ReadsTheMapAndScaleTheGameReads)
{
    struct Case {
        const char* what;
        const char* settings;
        const char* map;
        float scale;
    };
    const Case cases[] = {
        {"spaced and quoted, no scale", "Scene = \"Town\"\n", "Town", 1.0f},
        {"no spaces", "Scene=\"Foundry\"\nBorderScale=0.5\n", "Foundry", 0.5f},
        {"unquoted, scale 0", "Scene = TownNight\nBorderScale = 0\n", "TownNight", 1.0f},
        {"no map named", "NumLives = 3\n", "", 1.0f},
    };
    rulestest::ModeFiles files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(files.write("MapOfMode", std::string("[SETINGS]\n") + c.settings));
        const testsupport::ModeMap read = testsupport::modeMap(GameRulesManager::iniPath("MapOfMode"));
        EXPECT_EQ(read.map, c.map);
        EXPECT_EQ(read.map, GameRulesManager::sceneOfMode("MapOfMode")) << "the map the play loads";
        EXPECT_FLOAT_EQ(read.borderScale, c.scale);
    }
    EXPECT_EQ(testsupport::modeMap("../../Data/GamePlay/NoSuchMode.ini").map, "");
}

std::string listed(const std::vector<testsupport::MapPlay>& plays)
{
    std::ostringstream s;
    for (const testsupport::MapPlay& play : plays) {
        PrintTo(play, &s);
        s << "; ";
    }
    return s.str();
}

// The table over a tree of the test's own: only the files with a [SETINGS] section are rules
// files; each map at each scale once, with the modes that play it there; a shipped map no rules
// file names at scale 1; a named map the tree lacks listed all the same.
TEST(MapPlays, ListEveryMapOnceAtEachScaleItsRulesFilesPlay)
{
    testsupport::TempGameTree tree{"Bin/Game/plugins.cfg"};
    for (const char* map : {"Harbour", "Quarry", "Unplayed"})
        fs::create_directories(tree.path(std::string("Data/Scenes/") + map));
    const std::string gamePlay = tree.path("Data/GamePlay/");
    const struct {
        const char* file;
        const char* text;
    } files[] = {
        {"Raid.ini", "[SETINGS]\nScene = \"Harbour\"\nBorderScale = 0\n"},
        {"Siege.ini", "[SETINGS]\nScene=\"Harbour\"\n"},
        {"Skirmish.ini", "[SETINGS]\nScene=\"Harbour\"\nBorderScale=0.5\n"},
        {"Dig.ini", "[SETINGS]\nScene = \"Quarry\"\n"},
        {"Lost.ini", "[SETINGS]\nScene = \"Atlantis\"\n"},
        // A definition names a scene of its own, but is no rules file.
        {"drone.ini", "[Build]\nClass = Ovni\n[Data]\nScene = \"Quarry\"\n"},
        {"notes.txt", "[SETINGS]\nScene = \"Quarry\"\n"},
    };
    for (const auto& f : files)
        testsupport::writeTextFile(gamePlay + f.file, f.text);

    EXPECT_EQ(testsupport::rulesFiles(gamePlay),
              (std::vector<std::string>{"Dig", "Lost", "Raid", "Siege", "Skirmish"}));
    const std::vector<testsupport::MapPlay> expected = {
        {"Atlantis", 1.0f, {"Lost"}}, {"Harbour", 0.5f, {"Skirmish"}}, {"Harbour", 1.0f, {"Raid", "Siege"}},
        {"Quarry", 1.0f, {"Dig"}},    {"Unplayed", 1.0f, {}},
    };
    EXPECT_EQ(listed(testsupport::mapPlays(tree.root())), listed(expected));
    EXPECT_EQ(testsupport::mapPlayName(expected[1]), "Harbour_x0_5");
}

// A world asked for a map the tree lacks names it all the same, so the name alone cannot tell;
// the check says what is wrong instead.
TEST(MapNotBuilt, SaysAMapTheTreeLacksIsNone)
{
    const bool nullOutput = testsupport::useNullSoundOutput();
    ASSERT_TRUE(nullOutput);
    testsupport::TempGameTree tree{"Data/System", "Data/Scenes", "Bin/Game/plugins.cfg"};
    testsupport::ScopedWorkDir cwd{tree.workDir()};
    HeadlessWorld::Engine engine(testsupport::gameTreeDir(), tree.path("Particles"), "map_plays.log");
    audio::SoundManager sounds;
    const auto world = [&](const std::string& playMap) {
        HeadlessWorld::Options o;
        o.engine = &engine;
        o.sounds = &sounds;
        o.playMap = playMap;
        return std::make_unique<HeadlessWorld>(o);
    };
    {
        const auto lost = world("Atlantis");
        EXPECT_EQ(lost->creator->currentMap(), "Atlantis");
        const std::string why = testsupport::mapNotBuilt(*lost->creator, "Atlantis");
        EXPECT_NE(why.find("no such map in the game tree"), std::string::npos) << why;
        EXPECT_NE(why.find("Atlantis.ZVS cannot be read"), std::string::npos) << why;
    }
    const auto foundry = world("Foundry");
    EXPECT_EQ(testsupport::mapNotBuilt(*foundry->creator, "Foundry"), "");
    EXPECT_NE(testsupport::mapNotBuilt(*foundry->creator, "Town"), "") << "Town was left for Foundry";
}

}  // namespace map_plays
