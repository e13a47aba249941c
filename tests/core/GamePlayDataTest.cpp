/*
 * Tests that GamePlayData reads its binary tuning file, and falls back to the values in the
 * repository's tables/GPset.ini when the file is absent, cut short, not a number or out of range.
 * SettingsFile builds a well-formed file field by field with BinaryWriter. writeFile puts it at
 * Data/System/GPset.Dat inside a temporary game tree, and expectShipped compares each accessor
 * with the source table. The damaged-file test first loads a good file into the same object, so a
 * failed load is shown to discard those earlier values as well. Log capture checks that each
 * fallback writes exactly one line naming the file.
 */
#include "core/BinaryIO.h"
#include "core/GamePlayData.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <OgreConfigFile.h>
#include <OgreStringConverter.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace game_play_data {

using testsupport::ScopedWorkDir;
using testsupport::TempGameTree;

namespace {
// Fields are serialised in declaration order by bytes(), so changing a default here changes only
// that field's bytes.
struct SettingsFile {
    uint32_t magic = GamePlayData::kSettingsMagic;
    uint32_t reserved = 0xDEADBEEF;
    // Index 0 is the double-tap window, 1 the pitch rate, 2 the float height, 3 the turbo factor,
    // 4 the hover height and 5 the climb rate, which also feeds ovniHoverSpeed.
    float values[6] = {0.3f, 80.0f, 1.5f, 2.0f, 7.0f, 5.0f};
    std::string mesh = "Bubble.mesh";
    float timeFactor = 0.25f;
    float radius = 40.0f;
    std::string reactor = "BubbleGlow";

    // With four-byte words the mesh name's length prefix starts at byte 32: two header words (8
    // bytes) plus six floats (24 bytes). The huge-length case overwrites exactly those four bytes.
    std::vector<uint8_t> bytes() const
    {
        BinaryWriter w;
        w.writeU32(magic);
        w.writeU32(reserved);
        for (float v : values)
            w.writeF32(v);
        writeBinString(w, mesh);
        w.writeF32(timeFactor);
        w.writeF32(radius);
        writeBinString(w, reactor);
        return w.bytes();
    }
};

std::string writeFile(const TempGameTree& tree, const std::vector<uint8_t>& bytes)
{
    // Every call writes the same path, so a later file replaces an earlier one; the damaged-file
    // loop loads the good file and then the damaged one from this one name.
    const std::string path = tree.path("Data/System/GPset.Dat");
    // EXPECT rather than ASSERT because this helper returns a value: a failed write is reported
    // and the test goes on.
    EXPECT_TRUE(writeFileAtomically(path, bytes.data(), bytes.size()));
    return path;
}

// The tuning the game ships, read from its source table.
void expectShipped(const GamePlayData& d)
{
    Ogre::ConfigFile source;
    // Tabs, colons and equals signs all separate a key from its value, and surrounding whitespace
    // is trimmed.
    source.loadDirect(testsupport::repoDataDir() + "/tables/GPset.ini", "\t:=", true);
    auto number = [&](const char* section, const char* key) {
        return Ogre::StringConverter::parseReal(source.getSetting(key, section, "nan"));
    };
    EXPECT_EQ(d.doubleTapWindow(), number("PlaySettings", "DoubleTapWindow"));
    EXPECT_EQ(d.projFloatPitchRate(), number("PlaySettings", "ProjFloatPitchRate"));
    EXPECT_EQ(d.projFloatHeight(), number("PlaySettings", "ProjFloatHeight"));
    EXPECT_EQ(d.turboTimeFactor(), number("PlaySettings", "TurboTimeFactor"));
    EXPECT_EQ(d.ovniHoverHeight(), number("PlaySettings", "OvniHoverHeight"));
    // Hover speed is checked against VerticalFloatSpeed; in the binary file it shares values[5]
    // with the climb rate.
    EXPECT_EQ(d.ovniHoverSpeed(), number("PlaySettings", "VerticalFloatSpeed"));
    EXPECT_EQ(d.bubble.timeFactor, number("SlowTimeBubble", "TimeFactor"));
    EXPECT_EQ(d.bubble.radius, number("SlowTimeBubble", "Radius"));
    // The table has no scale entry; the loaded bubble keeps a scale of 1.
    EXPECT_EQ(d.bubble.scale, 1.0f);
    EXPECT_EQ(d.getBubbleMeshName(), source.getSetting("Mesh", "SlowTimeBubble"));
    EXPECT_EQ(d.getPlayReactorName(), source.getSetting("PlayReactor", "SlowTimeBubble"));
    EXPECT_GT(d.turboTimeFactor(), 0.0f);  // a vehicle in turbo would freeze
}
}  // namespace

TEST(GamePlayData, WithoutTheFilePlaysUseTheShippedTuning)
{
    // The tree holds only config.ini and no GPset.Dat, so the constructor's own load has nothing
    // to read.
    TempGameTree tree{{"Bin/Game/config.ini"}};
    ScopedWorkDir cwd(tree.workDir());
    testsupport::LogCapture log;
    GamePlayData d;
    expectShipped(d);
    // The stand-in is never silent: one line names the file.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.count(GamePlayData::kSettingsPath), 1u);
    // Besides the tuning, the constructor leaves these fields at fixed starting values; the spawn
    // orientation is the all-zero quaternion, not the identity.
    EXPECT_EQ(d.killMultiplier, 1.0f);
    EXPECT_EQ(d.BorderScale, 1.0f);
    EXPECT_EQ(d.MoveMultiplyer, 1.0f);
    EXPECT_EQ(d.resultCaption, "Clear");
    EXPECT_EQ(d.playPhase, 0u);
    EXPECT_EQ(d.spawnRequest.pending, 0);
    EXPECT_EQ(d.spawnRequest.orientation, Ogre::Quaternion(0, 0, 0, 0));
}

TEST(GamePlayData, ReadsTheFileAndSkipsTheReservedWord)
{
    TempGameTree tree{{"Bin/Game/config.ini"}};
    SettingsFile file;
    std::vector<uint8_t> bytes = file.bytes();
    // The reader stops after the reactor name, so extra bytes after it do not fail the load.
    bytes.insert(bytes.end(), {1, 2, 3});  // trailing bytes are ignored
    writeFile(tree, bytes);
    ScopedWorkDir cwd(tree.workDir());
    GamePlayData d;
    // After the magic and the reserved word.
    EXPECT_EQ(d.doubleTapWindow(), 0.3f);  // the third word of the file
    EXPECT_EQ(d.projFloatPitchRate(), 80.0f);
    EXPECT_EQ(d.projFloatHeight(), 1.5f);
    EXPECT_EQ(d.turboTimeFactor(), 2.0f);
    EXPECT_EQ(d.ovniHoverHeight(), 7.0f);
    EXPECT_EQ(d.projFloatClimbRate(), 5.0f);
    // Both accessors read values[5].
    EXPECT_EQ(d.ovniHoverSpeed(), 5.0f);
    EXPECT_EQ(d.getBubbleMeshName(), "Bubble.mesh");
    EXPECT_EQ(d.bubble.timeFactor, 0.25f);
    EXPECT_EQ(d.bubble.radius, 40.0f);
    EXPECT_EQ(d.bubble.scale, 1.0f);
    EXPECT_EQ(d.getPlayReactorName(), "BubbleGlow");
}

TEST(GamePlayData, DamagedFilesGiveTheShippedTuning)
{
    TempGameTree tree{{"Bin/Game/config.ini"}};
    const std::vector<uint8_t> good = SettingsFile{}.bytes();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    SettingsFile wrongMagic;
    // Any value other than kSettingsMagic must be refused.
    wrongMagic.magic = 7375;
    cases.push_back({"wrong magic", wrongMagic.bytes()});
    // Cut points: 0 is an empty file, 6 ends inside the reserved word, 20 ends after three of the
    // six floats, and 40 ends inside the mesh name (bytes 36 to 46). Size minus 10 drops all ten
    // characters of "BubbleGlow" after its length prefix, and size minus 1 loses only the last
    // byte.
    for (size_t cut : {size_t(0), size_t(6), size_t(20), size_t(40), good.size() - 10, good.size() - 1})
        cases.push_back({"cut short", std::vector<uint8_t>(good.begin(), good.begin() + cut)});
    std::vector<uint8_t> huge = good;
    huge[32] = huge[33] = huge[34] = huge[35] = 0xFF;  // the mesh name's length
    cases.push_back({"huge string length", huge});
    SettingsFile nan;
    // values[3] is the turbo factor.
    nan.values[3] = std::numeric_limits<float>::quiet_NaN();
    cases.push_back({"not a number", nan.bytes()});
    // Finite values far outside what a play can use. The first is a file the fuzz run found: its
    // climb rate (-3.4e38) drove an Ovni's hover to an infinite position and the engine aborted.
    struct Far {
        const char* what;
        // The index that picks which field of the file gets the out-of-range value.
        int value;  // 0-5 the six values, 6 the bubble's time factor, 7 its radius
        float v;
    };
    const Far far[] = {{"climb rate -FLT_MAX", 5, -std::numeric_limits<float>::max()},
                       {"climb rate below 0", 5, -1.0f},
                       {"climb rate 1e20", 5, 1e20f},
                       {"turbo factor 0", 3, 0.0f},
                       {"turbo factor 1e30", 3, 1e30f},
                       {"pitch rate below 0", 1, -900.0f},
                       {"float height 1e9", 2, 1e9f},
                       {"hover height -1e9", 4, -1e9f},
                       {"double-tap window 1e38", 0, 1e38f},
                       {"bubble time factor -1", 6, -1.0f},
                       {"bubble radius 3e38", 7, 3e38f}};
    for (const Far& f : far) {
        SettingsFile file;
        // Binds to the one field the case changes, leaving the rest of the file good.
        float& target = f.value < 6 ? file.values[f.value] : f.value == 6 ? file.timeFactor : file.radius;
        target = f.v;
        cases.push_back({f.what, file.bytes()});
    }

    testsupport::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GamePlayData d;
        // A good file read first: nothing of it, nor of the damaged one, may remain.
        ASSERT_TRUE(d.loadSettings(writeFile(tree, good)));
        // Confirms the good file's turbo factor of 2.0 is in effect before the damaged load.
        ASSERT_EQ(d.turboTimeFactor(), SettingsFile{}.values[3]);
        const std::string path = writeFile(tree, c.bytes);
        log.clear();
        EXPECT_FALSE(d.loadSettings(path));
        expectShipped(d);
        // Exactly one log line per failed load, ending with the fixed suffix after the path.
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.count(path + "; shipped tuning in use"), 1u);
    }
}

// Tuning far from the shipped one but within what a play can use is the file's to choose.
TEST(GamePlayData, UnusualTuningWithinReachIsRead)
{
    TempGameTree tree{{"Bin/Game/config.ini"}};
    SettingsFile file;
    // Compared with the refused cases, this shows the limits are not where they might look. A
    // turbo factor of 0.01 is kept while 0 is refused, and a pitch rate or climb rate of 0 is kept
    // while -900 and -1 are refused. Negative heights are kept as well.
    const float values[6] = {0.0f, 0.0f, -3.0f, 0.01f, -2.0f, 0.0f};
    std::copy(std::begin(values), std::end(values), file.values);
    // A bubble time factor of 0 is kept where -1 is refused, and a radius of 500 where 3e38 is
    // refused.
    file.timeFactor = 0.0f;
    file.radius = 500.0f;
    const std::string path = writeFile(tree, file.bytes());
    GamePlayData d;
    // An explicit path, so no working directory needs to be set.
    ASSERT_TRUE(d.loadSettings(path));
    EXPECT_EQ(d.projFloatHeight(), -3.0f);
    EXPECT_EQ(d.turboTimeFactor(), 0.01f);
    EXPECT_EQ(d.ovniHoverHeight(), -2.0f);
    EXPECT_EQ(d.ovniHoverSpeed(), 0.0f);
    EXPECT_EQ(d.bubble.timeFactor, 0.0f);
    EXPECT_EQ(d.bubble.radius, 500.0f);
}

TEST(GamePlayData, BuiltFileHoldsTheValuesOfItsSource)
{
    // Runs in the built game tree, so the no-argument load reads the real file produced from the
    // table.
    ScopedWorkDir cwd(testsupport::gameTreeDir() + "/Bin/Game");
    testsupport::LogCapture log;
    GamePlayData d;
    ASSERT_TRUE(d.loadSettings());
    expectShipped(d);
    // A successful load writes no line naming the settings file.
    EXPECT_EQ(log.count(GamePlayData::kSettingsPath), 0u);
}

TEST(GamePlayData, ClearArraysEmptiesEveryTableAndMayRunTwice)
{
    GamePlayData d;
    // Fills the outer tables and some nested rows, so clearing must reach both levels.
    d.mechaVars.resize(3);
    d.ovniTypes.resize(2);
    d.ovniTypes[0].rows.resize(4);
    d.intervalPickupTypes.resize(1);
    d.intervalPickupTypes[0].rows.resize(4);
    d.timePickupTypes.resize(2);
    d.areaRows.assign(2, std::vector<AreaMechaEffects>(4));
    // The second pass runs clearArrays on tables that are already empty.
    for (int i = 0; i < 2; ++i) {
        d.clearArrays();
        EXPECT_EQ(d.numMechaVars(), 0u);
        EXPECT_EQ(d.numOvniTypes(), 0u);
        EXPECT_EQ(d.numIntervalPickupTypes(), 0u);
        EXPECT_EQ(d.numTimePickupTypes(), 0u);
        EXPECT_EQ(d.numAreas(), 0u);
    }
}

}  // namespace game_play_data
