// The mode rules file: .ini reading, the cache's layout, round trips, fix-ups and damaged caches.
#include "core/BinaryIO.h"
#include "definitions/DefinitionCache.h"
#include "core/GamePlayData.h"
#include "core/GameSession.h"
#include "core/RandomGenerator.h"
#include "definitions/GOParamsLibrary.h"
#include "definitions/OvniParams.h"
#include "definitions/PickupParamsLibrary.h"
#include "play/AreaTrigger.h"
#include "play/GameRulesManager.h"
#include "play/RulesTestSupport.h"
#include "support/LogCapture.h"
#include "support/StderrCapture.h"
#include "support/TestSupport.h"
#include "world/scene/SceneCreator.h"

#include <OgreException.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>

namespace mode_rules_file {

using testsupport::ScopedWorkDir;
using testsupport::TempGameTree;

namespace {

// Every section, both pickup lists sharing a pickup, spawn-rate keys, multiplier steps, colours
// with combos and two areas.
const char* const kFullMode = R"(# test mode
[SETINGS]
Scene = "Town"
NumLives = 3
RespawnDelay = 4
BorderScale = 0.8

[PLAYER]
MaxHP = 250
StartDamage = 0.25
MoveDisable = false
DodgeDisable = true
MainFDisable = false
SubFDisable = true
TurrTurnDisable = false
MoveFireDisable = true
StopFireDisable = false
MoveTTurnDisable = true
StopTTurnDisable = false
MoveMultiplyer = 1.5
SpawnPos = 10 2 -20
SpawnYaw = 90
WeaponArena = true
WeapArena_Name = "WeapTwinCannon"
WeapArena_InfAmmo = true

[MECHANICS]
NumMechaVars = 2
MechaVar_1_Start = 5
MechaVar_1_DefA = 100
MechaVar_1_DefB = 0
MechaVar_1_Multiply = true
MechaVar_1_TimeAff = -1
MechaVar_1_ClearWave = 2
MechaVar_1_PlayerHit = -3
MechaVar_1_PlayerDamage = 0.5
MechaVar_1_PlayerShot = 0.25
MechaVar_1_PlayerMoveM = 0.125
MechaVar_1_PlayerStopT = 4
MechaVar_1_DefLimiter = true
MechaVar_2_Start = 120
MechaVar_2_TimeAff = -1
HP_TimeAff = -0.5
HP_ClearWave = 10
HP_PlayerShot = -0.1
HP_PlayerMoveM = 0.2
HP_PlayerStopT = 0.3

[CAMERA]
camStyle = 1
camZoom = 1.25

[OVNI_SPAWN]
SpawnTime = 3
SGlobalCap = 12
LimitSpawnMech = true
LSM_MechIdx = 2
LSM_Condition = 1
LSM_Val = 2.9
StartSpawn = 4
VariableSpawnRate = true
VSR_NumKeys = 2
VSR_Key_1_Time = 0
VSR_Key_1_Rate = 4
VSR_Key_2_Time = 60
VSR_Key_2_Rate = 1.5

[CLEAR_CONDITION]
CC_PrintName = "Cleared"
CC_HasRecordTable = true
CC_RT_Challange = true
CC_ColourCombo = true
CC_MechCond = true
CC_MechIndx = 2
CC_Condition = 3.7
CC_Val = 0
CC_AreaClear = true
CC_WaveClear = true
CC_PDestroyed = false

[LOSE_CONDITION]
LC_PrintName = "Destroyed"
HasLoseCondition = true
LC_HasRecordTable = false
LC_RT_Challange = true
NeedOnlyOne = true
LC_MechCond = true
LC_MechIndx = 1
LC_Condition = 4
LC_Val = -5
LC_AreaClear = false
LC_PDestroyed = true

[MULTIPLIER]
NumMulti = 2
Multi_1_Kills = 5
Multi_1_mVar = 2
Multi_2_Kills = 10
Multi_2_mVar = 3

[HUD]
ScoreHud = true
ScoreMechIndx = 1
TimeHud = true
TimeMechIndx = 2
WaveBarHud = true
WaveBarMechIndx = 1
ChronoHud = false
ChronoMechIndx = 2
LivesBarHud = true
BestSHud = true
HPHud = true
KillHud = true
WaveBarText = 103

[WAVE]
UseWaveSystem = true
NumWaves = 5
NewWave_StartDelay = 3
NewWave_MechSize = 1.5
NewWave_SpawnRate = 0.9
NewWave_OvniCap = 1.2
WaveClear_AreaClear = true
WaveClear_MechIdx = 1
WaveClear_Condition = 4
WaveClear_Val = 10.6

[Colour]
UseColourSystem = true
NumColourBalls = 5
NumColourStates = 3
CState_1_Name = "red"
CState_1_Colour = 1 0 0 1
CState_2_Name = "green"
CState_2_Colour = 0 1 0 1
CState_3_Name = "blue"
CState_3_Colour = 0 0 1 0.5
CState_Lock_Name = "lock"
UseComboSys = true
ComboRedLineUnits = 4
ComboMinCombo = 3
ComboMinPoint = 10
ComboPointMulti = 1.5
ComboMechaScoreIndx = 1
ComboTimeToCombo = 2.5

[TrigArea]
NumAreas = 2
TArea_1_Type = 1
TArea_1_Pos = 30 5 -40
TArea_1_Scale = 2
TArea_2_Type = 2
TArea_2_Pos = -10 0 10
TArea_2_Scale = 0.5
TArea_1_MechaVar_1_Enter = 5
TArea_1_MechaVar_3_Inside = -2
TArea_2_MechaVar_2_Leave = 1

[OVNI]
NumOvniTypes = 2
Ovni_1_Name = "ufo"
Ovni_1_Rate = 3
Ovni_1_SimCap = 4
Ovni_1_MaxSpawn = 10
Ovni_1_ColourIdx = 1
Ovni_2_Name = "ufo2"
Ovni_2_Rate = 1
Ovni_2_SimCap = 0
Ovni_2_MaxSpawn = 5
Ovni_2_ColourIdx = 3
Ovni_1_Mecha_1_pKill = 10
Ovni_1_Mecha_3_Hit = -1
Ovni_2_Mecha_2_Spawn = 2
Ovni_2_Mecha_3_Damage = 0.5

[INTERVAL_PICKUPS]
KillsInterval = 10
ChangeVar = 0.5
NumPickupTypes = 2
Pick_1_Name = "pick_health"
Pick_1_Rate = 1
Pick_1_SimCap = 2
Pick_1_MaxSpawn = 3
Pick_2_Name = "pick_turbo"
Pick_2_Rate = 1
Pick_2_MaxSpawn = 3
Pick_1_Mecha_1_Pick = 7

[TIME_PICKUPS]
TimeInterval = 30
ChangeVar = 0.25
NumPickupTypes = 1
Pick_1_Name = "pick_health"
Pick_1_Rate = 2
Pick_1_MaxSpawn = 2
Pick_1_Mecha_3_Pick = 25

[RECORD_TABLE]
TableIdx = 3
MechIndx = 1
Table_Order = 1
Table_DefVal = 0
Table_ValIsTime = false
)";

// A private game tree with the working directory in Bin/Game and two Ovni definitions.
struct ModeTree {
    // The tree is declared before `cwd`, so it exists when `cwd` takes its work directory. Members
    // are destroyed in reverse order, so the old working directory comes back before the tree goes
    // away.
    TempGameTree tree{"Bin/Game/plugins.cfg"};
    // Relative paths used by the loaders and writers below resolve inside this tree's Bin/Game
    // while the fixture lives.
    ScopedWorkDir cwd{tree.workDir()};

    // Writes Ovni definition caches for "ufo" and "ufo2", the two names kFullMode's [OVNI] section
    // lists, so that loading a mode can attach a definition to each spawn type.
    ModeTree()
    {
        for (const char* name : {"ufo", "ufo2"}) {
            OvniParams d(name);
            // Each definition gets a mesh name of its own, built from its name, for example
            // "ufo.mesh".
            d.meshName = std::string(name) + ".mesh";
            EXPECT_TRUE(d.writeCache());
        }
    }
    // Mode files are found by name: writeMode("Full", ...) writes Data/GamePlay/Full.ini, which
    // loadIniFile("Full") reads.
    void writeMode(const std::string& name, const std::string& text) const
    {
        testsupport::writeTextFile(tree.path("Data/GamePlay/" + name + ".ini"), text);
    }
    // Reads a written cache back as raw bytes, so it can be compared with cacheBytes or patched at
    // fixed offsets before readCacheBytes.
    std::vector<uint8_t> readBytes(const std::string& relative) const
    {
        const std::string text = testsupport::readTextFile(tree.path(relative));
        return {text.begin(), text.end()};
    }
};

// A rules engine for the file alone, with its own play data and libraries.
struct Engine {
    // Play data that the manager fills and reads. Tests reach it as `e.data`, apart from the
    // manager's own fields.
    GamePlayData data;
    // Built with a null argument. The managers made below receive it through Handles.
    GOParamsLibrary goLibrary{nullptr};
    PickupParamsLibrary pickupLibrary;
    // Declared last, so it is destroyed first, while the data and libraries it was given still
    // exist. The destructor test relies on that when it resets only `rules`.
    std::unique_ptr<GameRulesManager> rules;

    // With a session, making the manager already reads that session's level. The constructor test
    // checks this by finding Scene filled without any load call.
    explicit Engine(GameSession* session = nullptr)
    {
        rules = make(session);
    }
    // Builds a further manager over the same play data and libraries. The settings-file test uses
    // it to load rules again over play data that already exists.
    std::unique_ptr<GameRulesManager> make(GameSession* session)
    {
        rulestest::Handles h;
        h.data = &data;
        h.session = session;
        h.goLibrary = &goLibrary;
        auto r = rulestest::makeRules(h);
        // The pickup library is set on the manager after makeRules returns, so every load that
        // follows can resolve pickup names through it.
        r->pickupLibrary = &pickupLibrary;
        return r;
    }
    // `*e` and `e->` reach the manager, so a test reads `e->loadIniFile(...)` while `e.data` stays
    // the play data.
    GameRulesManager& operator*() { return *rules; }
    GameRulesManager* operator->() { return rules.get(); }
};

// Copies four bytes in host order. There is no bounds check, so callers must keep `at + 4` within
// the vector.
uint32_t u32At(const std::vector<uint8_t>& b, size_t at)
{
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Overwrites four bytes in place. Like u32At, it needs `at + 4 <= b.size()`.
void putU32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void putF32(std::vector<uint8_t>& b, size_t at, float v) { std::memcpy(b.data() + at, &v, 4); }

// Where the settings block starts in a cache written under `name` for a map `scene`.
size_t settingsOffset(const std::string& name, const std::string& scene)
{
    // The header is 12 bytes, then each string is a u32 length and four bytes per character: first
    // the name, then the scene. For ("Full", "Town"): 12 + 4 + 16 + 4 + 16 = 52. The header check
    // below shows this, with length 4 at byte 12 and 'F' in the four bytes from 16.
    return 12 + 4 + 4 * name.size() + 4 + 4 * scene.size();
}

}  // namespace

// Loads every section of kFullMode from the .ini, checks the values taken, writes the cache, reads
// it into a second engine and compares it byte for byte.
TEST(ModeRulesFile, CacheHeaderAndRoundTripOfEverySection)
{
    ModeTree t;
    t.writeMode("Full", kFullMode);
    Engine a;
    // On failure, problem() gives the reason the load stopped, which is printed with the
    // assertion.
    ASSERT_TRUE(a->loadIniFile("Full")) << a->problem();

    // The .ini reader took the fixture's values.
    EXPECT_EQ(a->Scene, "Town");
    EXPECT_EQ(a.data.NumLives, 3u);
    EXPECT_FLOAT_EQ(a.data.RespawnDelay, 4.0f);
    ASSERT_EQ(a.data.numMechaVars(), 2u);
    EXPECT_FLOAT_EQ(a.data.mechaVars[0].value, 5.0f);
    EXPECT_FLOAT_EQ(a.data.mechaVars[0].PlayerStopT, 4.0f);
    EXPECT_FLOAT_EQ(a.data.mechaVars[0].PlayerShot, 0.25f);
    // LSM_Val = 2.9 in the .ini is kept as a whole number, 2. CC_Condition 3.7 becomes 3 and
    // WaveClear_Val 10.6 becomes 10 the same way.
    EXPECT_EQ(a->LSM_Val, 2u);
    EXPECT_EQ(a->CC_Condition, 3u);
    EXPECT_EQ(a->WaveClear_Val, 10u);
    EXPECT_FLOAT_EQ(a->spawnTimer, 4.0f);  // the first key's rate
    ASSERT_EQ(a->colourStates.size(), 3u);
    EXPECT_EQ(a->colourStates[2].name, "blue");
    EXPECT_FLOAT_EQ(a->colourStates[2].colour.a, 0.5f);
    EXPECT_EQ(a->colourBalls.size(), 5u);
    ASSERT_EQ(a->areas.size(), 2u);
    // TArea_1_Scale = 2 gives a radius of 20, ten times the scale. The second area's scale of 0.5
    // gives 5 after the round trip.
    EXPECT_FLOAT_EQ(a->areas[0]->getRadius(), 20.0f);
    // The .ini places the area at (30, 5, -40), but the centre's height reads 0: only x and z of
    // the stored place reach the centre.
    EXPECT_EQ(a->areas[0]->getCentre(), Ogre::Vector3(30, 0, -40));
    ASSERT_EQ(a.data.numOvniTypes(), 2u);
    ASSERT_NE(a.data.ovniTypes[1].definition, nullptr);
    // Both fields are the type's 1-based place in the [OVNI] list, here 2 for "ufo2".
    EXPECT_EQ(a.data.ovniTypes[1].definition->ovniType, 2u);
    EXPECT_EQ(a.data.ovniTypes[1].definition->mechanicsRow, 2u);
    // The weight is the type's Rate over the sum of all Rates: 3 / (3 + 1) = 0.75.
    EXPECT_FLOAT_EQ(a.data.ovniTypes[0].weight, 0.75f);  // 3 of 4
    // Rows are indexed by mecha variable minus one, so Ovni_1_Mecha_1_pKill lands in rows[0] and
    // Ovni_1_Mecha_3_Hit in rows[2].
    EXPECT_FLOAT_EQ(a.data.ovniTypes[0].rows[0].pKill, 10.0f);
    EXPECT_FLOAT_EQ(a.data.ovniTypes[0].rows[2].Hit, -1.0f);
    EXPECT_FLOAT_EQ(a.data.ovniTypes[1].rows[2].Damage, 0.5f);
    // Pick_1_Mecha_1_Pick of the interval list goes to row 0. The time list's Pick_1_Mecha_3_Pick
    // goes to row 2.
    EXPECT_FLOAT_EQ(a.data.intervalPickupTypes[0].rows[0].Pick, 7.0f);
    EXPECT_FLOAT_EQ(a.data.timePickupTypes[0].rows[2].Pick, 25.0f);
    ASSERT_EQ(a.data.numAreas(), 2u);
    // TArea_1_MechaVar_3_Inside is -2 and sits at [area 0][row 2]. TArea_2_MechaVar_2_Leave sits
    // at [1][1].
    EXPECT_FLOAT_EQ(a.data.areaRows[0][2].Inside, -2.0f);
    EXPECT_FLOAT_EQ(a.data.areaRows[1][1].Leave, 1.0f);
    // MechIndx is taken from [RECORD_TABLE], not from any other section that uses the same key.
    EXPECT_EQ(a.data.MechIndx, 1u);
    EXPECT_EQ(a->camStyle, 1u);
    EXPECT_FLOAT_EQ(a->camZoom, 1.25f);
    EXPECT_EQ(a->WaveBarText, 103u);

    a.data.mechaVars[0].value = 99.0f;  // a value changed in play is written as its start
    ASSERT_TRUE(a->writeCacheFile("Full"));
    const std::vector<uint8_t> written = t.readBytes("Data/System/Full.ZVG");
    // The first 12 bytes are compared as one block. Then come the u32 length 4 of the name "Full"
    // and its first character stored in four bytes.
    const uint8_t header[] = {0x4E, 0x60, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 'F', 0, 0, 0};
    // A cache shorter than the expected prefix would make the slice below run past its end, so
    // this stops the test first.
    ASSERT_GT(written.size(), sizeof header);
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.begin() + sizeof header),
              std::vector<uint8_t>(header, header + sizeof header));

    Engine b;
    ASSERT_TRUE(b->readCacheFile("Full")) << b->problem();
    // cacheBytes encodes the state just read. Getting the written file back exactly shows the
    // reader and writer agree on every byte.
    EXPECT_EQ(b->cacheBytes("Full"), written);
    // The start value 5 comes back from the cache, not the 99 set in play before writing.
    EXPECT_FLOAT_EQ(b.data.mechaVars[0].value, 5.0f);
    EXPECT_FLOAT_EQ(b->spawnTimer, 4.0f);
    EXPECT_EQ(b->areas[1]->getType(), 2u);
    // The second area's scale of 0.5 read from the cache gives a radius of 5, the same tenfold
    // rule as from the .ini.
    EXPECT_FLOAT_EQ(b->areas[1]->getRadius(), 5.0f);
    ASSERT_NE(b.data.ovniTypes[0].definition, nullptr);
    EXPECT_EQ(b.data.ovniTypes[0].definition->ovniType, 1u);
    // The bar's label closes the cache, after the camera.
    EXPECT_EQ(b->WaveBarText, 103u);
    // The final four bytes hold WaveBarText, 103.
    EXPECT_EQ(u32At(written, written.size() - 4), 103u);

    // The first string is skipped and the header words are not checked.
    std::vector<uint8_t> odd = written;
    putU32(odd, 0, 0);
    putU32(odd, 4, 7);
    odd[16] = 'X';
    Engine c;
    ASSERT_TRUE(c->readCacheBytes(odd));
    // The damaged header and stored name change nothing that is loaded. Encoding under "Full"
    // again therefore gives back the original file.
    EXPECT_EQ(c->cacheBytes("Full"), written);
}

// Each case sets up a fresh engine, writes one block into its own BinaryWriter and checks that
// block's size. Byte-level checks run only when the size matched, so their offsets never read past
// the end.
TEST(ModeRulesFile, BlockLayouts)
{
    ModeTree t;
    struct Case {
        const char* what;
        std::function<void(Engine&)> setUp;
        std::function<void(Engine&, BinaryWriter&)> write;
        size_t size;
        std::function<void(const std::vector<uint8_t>&)> check;
    };
    const auto settings = [](Engine& e, BinaryWriter& w) { e.data.writeSettingsCache(w); };
    const auto rules = [](Engine& e, BinaryWriter& w) { e->writeRulesCache(w); };
    const Case cases[] = {
        {"no mecha variables: the count, then the five HP reals", [](Engine& e) { e.data.HP_PlayerStopT = 9.0f; },
         settings, 79,
         [](const std::vector<uint8_t>& b) {
             // With no mecha variables, their u32 count sits at byte 55. The five HP reals follow
             // at 59..78, so the last one, HP_PlayerStopT, is at 75 and the block ends at 79.
             EXPECT_EQ(u32At(b, 55), 0u);
             float hp = 0;
             std::memcpy(&hp, b.data() + 75, 4);
             EXPECT_FLOAT_EQ(hp, 9.0f);
         }},
        {"empty arena weapon at 50, then its ammo flag",
         [](Engine& e) { e.data.WeapArena_InfAmmo = 1; }, settings, 79,
         [](const std::vector<uint8_t>& b) {
             // The empty arena weapon name is written as a u32 length 0 at 50. The ammo flag
             // follows as a single byte at 54, right before the mecha count at 55.
             EXPECT_EQ(u32At(b, 50), 0u);
             EXPECT_EQ(b[54], 1);
         }},
        {"one mecha variable adds 42 bytes", [](Engine& e) { e.data.mechaVars.resize(1); }, settings, 79 + 42,
         nullptr},
        {"defaults: no keys, no steps, colours off", nullptr, rules, 139,
         [](const std::vector<uint8_t>& b) {
             // The multiplier step count is the u32 at 72 of the 139-byte rules block.
             EXPECT_EQ(u32At(b, 72), 0u);  // NumMulti
             // With colours off, the colour flag at 134 is written without the colour fields that
             // would follow it.
             EXPECT_EQ(b[134], 0);         // UseColourSystem, alone
         }},
        {"colours on, combo off", [](Engine& e) { e->UseColourSystem = 1; }, rules, 139 + 4 + 4 + 4 + 1,
         [](const std::vector<uint8_t>& b) { EXPECT_EQ(b[147], 0); }},
        {"colours and combo on",
         [](Engine& e) {
             // With colours on and combo on, 24 more bytes follow the 13 that colours alone add:
             // 139 + 13 + 24 = 176.
             e->UseColourSystem = 1;
             e->UseComboSys = 1;
         },
         rules, 139 + 13 + 24, nullptr},
        {"two Ovni types with two variables",
         [](Engine& e) {
             // Three rows are given to each type, one more than the two variables.
             e.data.mechaVars.resize(2);
             e.data.resizeOvniTypes(2);
             for (auto& type : e.data.ovniTypes)
                 type.rows.resize(3);
         },
         [](Engine& e, BinaryWriter& w) { e.data.writeOvniEventsCache(w); }, 168, nullptr},
        {"no areas: a single u32 0", nullptr, [](Engine& e, BinaryWriter& w) { e.data.writeAreaEventsCache(w); }, 4,
         [](const std::vector<uint8_t>& b) { EXPECT_EQ(u32At(b, 0), 0u); }},
        {"record table", nullptr, [](Engine& e, BinaryWriter& w) { e.data.writeRecordTableCache(w); }, 17, nullptr},
        {"camera: style and zoom 1.0", nullptr, [](Engine& e, BinaryWriter& w) { e->writeCameraCache(w); }, 8,
         [](const std::vector<uint8_t>& b) {
             float zoom = 0;
             std::memcpy(&zoom, b.data() + 4, 4);
             // The camera block is the style as a u32, then the zoom as a real, which defaults to
             // 1.0.
             EXPECT_FLOAT_EQ(zoom, 1.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine e;
        if (c.setUp)
            c.setUp(e);
        BinaryWriter w;
        c.write(e, w);
        EXPECT_EQ(w.bytes().size(), c.size);
        // The size is checked again here, so a wrong size reports once without also indexing past
        // the buffer.
        if (c.check && w.bytes().size() == c.size)
            c.check(w.bytes());
    }
}

// Each case loads the .ini, checks it and writes the cache, then reads that cache into a new
// engine and checks it again. Both readers must apply the same defaults and corrections.
TEST(ModeRulesFile, DefaultsAndFixUpsFromIniAndCache)
{
    ModeTree t;
    struct Case {
        const char* what;
        const char* ini;
        std::function<void(Engine&)> check;
    };
    const Case cases[] = {
        {"border, movement, camera and wave factors default", "[SETINGS]\nScene = Town\n[WAVE]\nNewWave_MechSize = 0\n",
         [](Engine& e) {
             // BorderScale is absent from the .ini and reads as 1.
             EXPECT_FLOAT_EQ(e.data.BorderScale, 1.0f);
             EXPECT_FLOAT_EQ(e.data.MoveMultiplyer, 1.0f);
             EXPECT_FLOAT_EQ(e->cameraZoom(), 1.0f);
             EXPECT_FLOAT_EQ(e->NewWave_SpawnRate, 1.0f);
             EXPECT_FLOAT_EQ(e->NewWave_OvniCap, 1.0f);
             // A zero wave mech size is kept at 0, while the absent spawn rate and cap factors
             // become 1.
             EXPECT_FLOAT_EQ(e->NewWave_MechSize, 0.0f);
             EXPECT_EQ(e->WaveBarText, 0u) << "the wave's own label";
         }},
        {"a value display needs its variable",
         "[MECHANICS]\nNumMechaVars = 5\n[HUD]\nScoreHud = true\nScoreMechIndx = 0\nTimeHud = true\nTimeMechIndx = "
         "7\nChronoHud = true\nChronoMechIndx = 5\n",
         [](Engine& e) {
             // HUD variable indexes are 1-based. ScoreMechIndx 0 turns ScoreHud off. TimeMechIndx
             // 7 with 5 variables is reset to 0 and turns TimeHud off. ChronoMechIndx 5 equals the
             // count and is kept.
             EXPECT_FALSE(e->ScoreHud);
             EXPECT_EQ(e->TimeMechIndx, 0u);
             EXPECT_FALSE(e->TimeHud);
             EXPECT_TRUE(e->ChronoHud);
             EXPECT_EQ(e->ChronoMechIndx, 5u);
         }},
        {"a recorded variable past the list opens no file",
         "[MECHANICS]\nNumMechaVars = 3\n[RECORD_TABLE]\nTableIdx = 3\nMechIndx = 5\n",
         [](Engine& e) {
             // MechIndx 5 with only 3 variables is reset to 0. No record file is read, so the -1
             // set before loading remains.
             EXPECT_EQ(e.data.MechIndx, 0u);
             EXPECT_FLOAT_EQ(e.data.bestRecordValue, -1.0f);  // untouched
         }},
        {"the best record comes from the table's file",
         "[MECHANICS]\nNumMechaVars = 1\n[RECORD_TABLE]\nTableIdx = 3\nMechIndx = 1\n",
         [](Engine& e) { EXPECT_FLOAT_EQ(e.data.bestRecordValue, 1250.5f); }},
        {"an area of scale 2", "[TrigArea]\nNumAreas = 1\nTArea_1_Type = 2\nTArea_1_Pos = 4 9 -6\nTArea_1_Scale = 2\n",
         [](Engine& e) {
             ASSERT_EQ(e->areas.size(), 1u);
             EXPECT_FLOAT_EQ(e->areas[0]->getRadius(), 20.0f);
             // The place (4, 9, -6) is centred at (4, 0, -6): the height is dropped here as well.
             EXPECT_EQ(e->areas[0]->getCentre(), Ogre::Vector3(4, 0, -6));
             EXPECT_EQ(e.data.numAreas(), 1u);
         }},
        {"reals kept whole saturate", "[OVNI_SPAWN]\nLSM_Val = -3\n[CLEAR_CONDITION]\nCC_Condition = 1e20\n",
         [](Engine& e) {
             // Reals stored as u32 saturate at both ends: -3 becomes 0 and 1e20 becomes
             // 0xFFFFFFFF.
             EXPECT_EQ(e->LSM_Val, 0u);
             EXPECT_EQ(e->CC_Condition, 0xFFFFFFFFu);
         }},
        {"variable spawn rate without keys",
         "[OVNI_SPAWN]\nSpawnTime = 2\nVariableSpawnRate = true\nVSR_NumKeys = 0\n",
         [](Engine& e) { EXPECT_TRUE(e->spawnRateKeys.empty()); }},
        {"an Ovni without a definition keeps its place",
         "[OVNI]\nNumOvniTypes = 2\nOvni_1_Name = ghost\nOvni_1_MaxSpawn = 1\nOvni_2_Name = ufo\nOvni_2_MaxSpawn = 1\n",
         [](Engine& e) {
             ASSERT_EQ(e.data.numOvniTypes(), 2u);
             // "ghost" has no definition cache, so its slot stays with a null definition. "ufo"
             // keeps its list place 2 as ovniType, not 1.
             EXPECT_EQ(e.data.ovniTypes[0].definition, nullptr);
             ASSERT_NE(e.data.ovniTypes[1].definition, nullptr);
             EXPECT_EQ(e.data.ovniTypes[1].definition->ovniType, 2u);
         }},
    };
    {
        // The record table file is a string name followed by a real. Only the real, 1250.5, is
        // checked as the best record.
        BinaryWriter table;
        writeBinString(table, "Ace");
        table.writeF32(1250.5f);
        ASSERT_TRUE(table.commit("Data3.dat"));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.writeMode("Case", c.ini);
        {
            SCOPED_TRACE("from the .ini");
            Engine e;
            // The -1 is set before loading, so a case can tell whether the loader wrote the best
            // record.
            e.data.bestRecordValue = -1.0f;
            ASSERT_TRUE(e->loadIniFile("Case")) << e->problem();
            c.check(e);
            // This cache, written from the .ini state, is what the next block reads.
            ASSERT_TRUE(e->writeCacheFile("Case"));
        }
        {
            SCOPED_TRACE("from the cache");
            Engine e;
            e.data.bestRecordValue = -1.0f;
            ASSERT_TRUE(e->readCacheFile("Case")) << e->problem();
            c.check(e);
        }
    }
}

TEST(ModeRulesFile, WholeNumbersAndSharedDefinitionsDifferAsStored)
{
    ModeTree t;
    t.writeMode("Lists", std::string(kFullMode) + "\n");
    {
        Engine e;
        ASSERT_TRUE(e->loadIniFile("Lists"));
        // From the .ini the time list has a definition of its own.
        EXPECT_NE(e.data.intervalPickupTypes[0].definition, e.data.timePickupTypes[0].definition);
        EXPECT_EQ(e.data.intervalPickupTypes[0].definition->spawnListKind, 1u);
        EXPECT_EQ(e.data.timePickupTypes[0].definition->spawnListKind, 2u);
        // 7.5 is written into the cache. The read below shows it stored as a whole number.
        e->TimeInterval = e->nextTimeThreshold = 7.5f;
        ASSERT_TRUE(e->writeCacheFile("Lists"));
    }
    Engine e;
    ASSERT_TRUE(e->readCacheFile("Lists"));
    // From the cache, both lists point to one definition. It carries the time list's kind 2 and
    // position 1, so the time list's record is the one that stays.
    PickupParams* shared = e.data.intervalPickupTypes[0].definition;
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared, e.data.timePickupTypes[0].definition);
    EXPECT_EQ(shared->spawnListKind, 2u);
    EXPECT_EQ(shared->spawnListPosition, 1u);
    // Both 7.5 values come back as 7, since the cache keeps them whole.
    EXPECT_FLOAT_EQ(e->TimeInterval, 7.0f);
    EXPECT_FLOAT_EQ(e->nextTimeThreshold, 7.0f);
    EXPECT_EQ(e->KillsInterval, 10u);

    // A NaN where a whole number is cached reads as 0.
    std::vector<uint8_t> bytes = t.readBytes("Data/System/Lists.ZVG");
    // 79 bytes for the fixed settings, plus 42 for each of the two mecha variables, plus four per
    // character of "WeapTwinCannon": 79 + 84 + 56 = 219.
    const size_t settingsSize = 79 + 2 * 42 + 4 * 14;  // the weapon name's 14 characters
    // LSM_Val lies 17 bytes past the settings block. For this cache that is 52 + 219 + 17 = 288.
    putF32(bytes, settingsOffset("Lists", "Town") + settingsSize + 17, std::numeric_limits<float>::quiet_NaN());
    Engine n;
    ASSERT_TRUE(n->readCacheBytes(bytes));
    EXPECT_EQ(n->LSM_Val, 0u);
    // SGlobalCap, which is 12 in the .ini, is untouched, so the NaN was written only over LSM_Val.
    EXPECT_EQ(n->SGlobalCap, 12u);  // the offset is the right one
}

TEST(ModeRulesFile, DamagedCachesAreRefusedWhole)
{
    ModeTree t;
    t.writeMode("Full", kFullMode);
    std::vector<uint8_t> good;
    {
        Engine e;
        ASSERT_TRUE(e->loadIniFile("Full"));
        // These bytes are encoded from a state loaded from the .ini, without touching the disk
        // cache.
        good = e->cacheBytes("Full");
    }
    // A fresh engine with one Ovni type already sized tries to read the bytes. After a failed
    // read, the tables, areas, scene, spawn time and zoom must all be back at their empty
    // defaults.
    const auto refused = [](const std::vector<uint8_t>& bytes) {
        Engine e;
        e.data.resizeOvniTypes(1);  // tables of an earlier play are dropped too
        const bool read = e->readCacheBytes(bytes);
        EXPECT_FALSE(read);
        EXPECT_EQ(e.data.numMechaVars(), 0u);
        EXPECT_EQ(e.data.numOvniTypes(), 0u);
        EXPECT_EQ(e.data.numAreas(), 0u);
        EXPECT_TRUE(e->areas.empty());
        EXPECT_TRUE(e->Scene.empty());
        EXPECT_FLOAT_EQ(e->SpawnTime, 0.0f);
        EXPECT_FLOAT_EQ(e->camZoom, 1.0f);
        return !read;
    };
    // Each prefix of the good cache, from 0 bytes up to one byte short, must be refused. The loop
    // stops at the first prefix that reads, so a broken reader reports one failure instead of
    // hundreds.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        if (!refused(std::vector<uint8_t>(good.begin(), good.begin() + cut)))
            break;
    }
    std::vector<uint8_t> huge = good;
    // With no variables, the mecha count sat 24 bytes before the end of the 79-byte settings (55).
    // The 14-character weapon name moves it to 79 + 56 - 24 = 111 past the settings start.
    putU32(huge, settingsOffset("Full", "Town") + 79 + 4 * 14 - 24, 0xFFFFFFFFu);  // NumMechaVars
    refused(huge);
    std::vector<uint8_t> justOver = good;
    // 257 is refused, while a count of 256 loads from the .ini below, so 256 is the largest count
    // taken.
    putU32(justOver, settingsOffset("Full", "Town") + 79 + 4 * 14 - 24, 257);
    refused(justOver);

    // A missing cache reads nothing, a bytes-in-memory one is fine after all that.
    Engine e;
    // A missing cache only returns false: the same engine then reads good bytes from memory.
    EXPECT_FALSE(e->readCacheFile("Nothing"));
    EXPECT_TRUE(e->readCacheBytes(good));
}

// Places and sizes that reach the scene graph: a cache holding one that is not finite or beyond
// 1e6 is refused whole (the file fuzz program: a spawn position read as 1e30 aborted the engine's
// bounding-box assertion); 1e6 itself still reads.
TEST(ModeRulesFile, PlacesAndSizesInTheCacheAreBounded)
{
    ModeTree t;
    t.writeMode("Full", kFullMode);
    std::vector<uint8_t> good;
    {
        Engine e;
        ASSERT_TRUE(e->loadIniFile("Full"));
        good = e->cacheBytes("Full");
    }
    // The offsets below count from the start of the settings block, 52 for ("Full", "Town").
    const size_t settings = settingsOffset("Full", "Town");
    // The second area's record, found by its stored place (-10, 0, 10).
    const float areaPlace[3] = {-10.0f, 0.0f, 10.0f};
    const uint8_t* placeBytes = reinterpret_cast<const uint8_t*>(areaPlace);
    // The search assumes the three stored reals of the second area appear nowhere earlier in the
    // cache. A match elsewhere would move both patched offsets.
    const auto found = std::search(good.begin(), good.end(), placeBytes, placeBytes + sizeof areaPlace);
    ASSERT_NE(found, good.end());
    const size_t area = static_cast<size_t>(found - good.begin());
    const struct {
        const char* what;
        size_t at;
        std::function<float(Engine&)> read;
    } places[] = {
        {"border scale", settings + 8, [](Engine& e) { return e.data.BorderScale; }},
        {"speed factor", settings + 29, [](Engine& e) { return e.data.MoveMultiplyer; }},
        {"spawn x", settings + 33, [](Engine& e) { return e.data.SpawnPos.x; }},
        {"spawn z", settings + 41, [](Engine& e) { return e.data.SpawnPos.z; }},
        {"spawn yaw", settings + 45, [](Engine& e) { return e.data.SpawnYaw; }},
        {"area place", area, [](Engine& e) { return e->areas[1]->getPosition().x; }},
        {"area size", area + 12, [](Engine& e) { return e->areas[1]->getScale(); }},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.what);
        std::vector<uint8_t> bytes = good;
        // 1e6 exactly is still taken and read back unchanged, marking the accepted edge.
        putF32(bytes, place.at, 1.0e6f);
        Engine edge;
        ASSERT_TRUE(edge->readCacheBytes(bytes));
        EXPECT_FLOAT_EQ(place.read(edge), 1.0e6f);
        for (const float bad : {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity(),
                                1.0e30f, -1.1e6f}) {
            // Each bad value overwrites the same four bytes, so each fresh engine sees only that
            // value.
            putF32(bytes, place.at, bad);
            Engine e;
            EXPECT_FALSE(e->readCacheBytes(bytes)) << bad;
            // A refused cache leaves no area and no scene behind, even though the bad value lies
            // past where those are read.
            EXPECT_TRUE(e->areas.empty());
            EXPECT_TRUE(e->Scene.empty());
        }
    }
}

TEST(ModeRulesFile, IniFaultsAreReported)
{
    ModeTree t;
    Engine e;
    // A missing .ini throws Ogre::Exception instead of returning false.
    EXPECT_THROW(e->loadIniFile("Missing"), Ogre::Exception);
    // Each list length past its limit makes loadIniFile return false and leaves a problem to
    // report: 2^32 - 1 variables, 257 start spawns, 300 areas, 1000 Ovni types.
    for (const char* ini : {"[MECHANICS]\nNumMechaVars = 4294967295\n", "[OVNI_SPAWN]\nStartSpawn = 257\n",
                            "[TrigArea]\nNumAreas = 300\n", "[OVNI]\nNumOvniTypes = 1000\n"}) {
        SCOPED_TRACE(ini);
        t.writeMode("Bad", ini);
        Engine bad;
        EXPECT_FALSE(bad->loadIniFile("Bad"));
        EXPECT_FALSE(bad->problem().empty());
    }
    // 256 is taken for both StartSpawn and NumMechaVars.
    t.writeMode("Edge", "[OVNI_SPAWN]\nStartSpawn = 256\n[MECHANICS]\nNumMechaVars = 256\n");
    Engine edge;
    EXPECT_TRUE(edge->loadIniFile("Edge")) << edge->problem();
    EXPECT_EQ(edge.data.numMechaVars(), 256u);
}

TEST(ModeRulesFile, ConstructorReadsTheSessionLevelAndDestructorFreesTheTables)
{
    ModeTree t;
    t.writeMode("Full", kFullMode);
    {
        Engine e;
        ASSERT_TRUE(e->loadIniFile("Full"));
        ASSERT_TRUE(e->writeCacheFile("Full"));
    }
    // A session with null arguments, used only for the level name the manager reads.
    GameSession session(nullptr, nullptr);
    session.levelName = "Full";
    Engine e(&session);
    EXPECT_EQ(e->Scene, "Town");
    EXPECT_EQ(e.data.numOvniTypes(), 2u);
    // Only the manager is destroyed here, while the play data lives on. Its tables read empty
    // afterwards, so the manager's destructor clears them.
    e.rules.reset();
    EXPECT_EQ(e.data.numOvniTypes(), 0u);
    EXPECT_EQ(e.data.numMechaVars(), 0u);
    EXPECT_EQ(e.data.numIntervalPickupTypes(), 0u);
    EXPECT_EQ(e.data.numAreas(), 0u);
}

namespace {
// Collects the modes of GMode.ini from Mode_0 up to the first one without a Name. It then adds
// each Challenge_t_c of GCampA.ini, for t and c from 1 to 9, that has a Name. Modes come first, in
// file order.
std::vector<std::string> levelNames()
{
    std::vector<std::string> names;
    IniSource modes;
    EXPECT_TRUE(modes.load(testsupport::repoDataDir() + "/tables/GMode.ini"));
    // A gap in the Mode_ numbering ends the list, so modes after it are not collected.
    for (uint32_t m = 0; !modes.text("Mode_" + std::to_string(m), "Name").empty(); ++m)
        names.push_back(modes.text("Mode_" + std::to_string(m), "Name"));
    IniSource campaign;
    EXPECT_TRUE(campaign.load(testsupport::repoDataDir() + "/tables/GCampA.ini"));
    for (uint32_t t = 1; t < 10; ++t)
        for (uint32_t c = 1; c < 10; ++c) {
            const std::string name =
                campaign.text("Challenge_" + std::to_string(t) + "_" + std::to_string(c), "Name");
            if (!name.empty())
                names.push_back(name);
        }
    return names;
}

// Replaces only the first occurrence. A failed ASSERT returns from this helper alone, so the test
// goes on with the file unchanged.
void replaceInFile(const std::string& path, const std::string& from, const std::string& to)
{
    std::string text = testsupport::readTextFile(path);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << path << ": " << from;
    text.replace(at, from.size(), to);
    testsupport::writeTextFile(path, text);
}
}  // namespace

TEST(ModeRulesFile, EveryLevelOfTheGameReadsBackFromItsCache)
{
    const std::vector<std::string> names = levelNames();
    // The later builder check expects "10 of 16 caches written", matching this count.
    ASSERT_EQ(names.size(), 16u);
    TempGameTree tree{"Data/System", "Data/GamePlay"};
    ScopedWorkDir cwd(tree.workDir());
    uint32_t freeModes = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Engine e;
        // Each shipped level's cache must read, then its .ini and its cache must both encode back
        // to the shipped file, byte for byte.
        ASSERT_TRUE(e->readCacheFile(name)) << e->problem();
        // The .ini and the cache give the same records, and those write the shipped cache again.
        Engine fromIni;
        ASSERT_TRUE(fromIni->loadIniFile(name)) << fromIni->problem();
        const std::string file = testsupport::readTextFile(GameRulesManager::cachePath(name));
        const std::vector<uint8_t> shipped(file.begin(), file.end());
        EXPECT_EQ(fromIni->cacheBytes(name), shipped);
        EXPECT_EQ(e->cacheBytes(name), shipped);
        // A map the game has: its cache was built beside the rules'.
        EXPECT_FALSE(e->Scene.empty());
        // The level's map cache must exist in the tree, next to the rules cache.
        EXPECT_TRUE(std::filesystem::exists(SceneCreator::cachePath(e->Scene))) << e->Scene;
        ASSERT_GT(e.data.numOvniTypes(), 0u);
        for (const OvniSpawnType& type : e.data.ovniTypes) {
            ASSERT_NE(type.definition, nullptr) << type.name;
            if (type.colourIndex > 0) {
                // Colour indexes are 1-based. 0 means no colour, and the largest allowed value is
                // the number of states.
                ASSERT_LE(type.colourIndex, e->colourStates.size());
                const std::string state = e->colourStates[type.colourIndex - 1].name;
                EXPECT_TRUE(state == "red" || state == "green" || state == "blue") << state;
            }
        }
        EXPECT_GE(e.data.MechIndx, 1u);
        EXPECT_LE(e.data.MechIndx, e.data.numMechaVars());
        // rfind with position 0 is a prefix test: names starting with "Ch" are challenges.
        const bool challenge = name.rfind("Ch", 0) == 0;
        // Challenges use record table 0. Free modes come first in levelNames, so they must number
        // their tables 1, 2, ... in that order, and six of them end the count at 6.
        EXPECT_EQ(e.data.tableIdx, challenge ? 0u : ++freeModes);
        EXPECT_TRUE(e->CC_HasRecordTable);
        if (challenge) {
            EXPECT_TRUE(e->HasLoseCondition && e->LC_PDestroyed);
            EXPECT_FALSE(e->LC_HasRecordTable);
        }
    }
    EXPECT_EQ(freeModes, 6u);
}

TEST(ModeRulesFile, BuilderRefusesFaultyModeFilesNamingThem)
{
    TempGameTree tree{"Bin/Game/plugins.cfg", "Data/GamePlay"};
    const std::string dir = tree.path("Data/GamePlay/");
    // One .ini is removed and five are broken in different ways. Each fault must be named in the
    // builder's output, and only the intact files get caches.
    std::filesystem::remove(dir + "Ch1_FirstContact.ini");
    replaceInFile(dir + "Ch1_ScrapRun.ini", "NumMechaVars = 2", "NumMechaVars = 300");
    replaceInFile(dir + "Ch1_HoldTheLine.ini", "Ovni_1_Name = \"wisp\"", "Ovni_1_Name = \"ghost\"");
    replaceInFile(dir + "Ch2_ColourFurnace.ini", "Ovni_3_ColourIdx = 3", "Ovni_3_ColourIdx = 4");
    replaceInFile(dir + "Ch2_ConveyorChase.ini", "ChronoMechIndx = 1", "ChronoMechIndx = 9");
    replaceInFile(dir + "Ch3_NightRally.ini", "\nMechIndx = 1", "\nMechIndx = 7");

    const std::string log = tree.path("builder.txt");
    // The paths are quoted for the shell. The builder's standard output and errors both go to the
    // log file that is read next.
    const std::string cmd = "cd '" + tree.workDir() + "' && '" + DATABUILDER_EXECUTABLE + "' '" + REPO_DATA_DIR +
                            "' > '" + log + "' 2>&1";
    const int status = std::system(cmd.c_str());
    const std::string output = testsupport::readTextFile(log);
    // Any refused file makes the builder exit with a status other than 0.
    EXPECT_NE(status, 0);
    for (const char* line :
         {"Ch1_FirstContact.ini cannot be read", "Ch1_ScrapRun.ini: a list length in SETINGS/PLAYER/MECHANICS",
          "Ch1_HoldTheLine.ini: Ovni_1_Name 'ghost' has no Ovni definition cache",
          "Ch2_ColourFurnace.ini: Ovni_3_ColourIdx 4 is past the 3 colour states",
          "Ch2_ConveyorChase.ini: ChronoMechIndx 9 is past the 2 mecha variables",
          "Ch3_NightRally.ini: MechIndx 7 is past the 2 mecha variables", "mode rules: 10 of 16 caches written"})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
    // A refused mode leaves no cache behind. ArcadeMode, untouched, is still written.
    for (const char* refused : {"Ch1_ScrapRun", "Ch1_HoldTheLine", "Ch2_ColourFurnace", "Ch3_NightRally"})
        EXPECT_FALSE(std::filesystem::exists(tree.path(std::string("Data/System/") + refused + ".ZVG"))) << refused;
    EXPECT_TRUE(std::filesystem::exists(tree.path("Data/System/ArcadeMode.ZVG")));
}

// The game's own weighted pick, with the play's random generator, over the built caches: every
// type listed in a spawn list of a level is drawn in 10,000 draws (a type with MaxSpawn 0 has
// weight 0 and would be reached only through the fallback to the first type).
TEST(ModeRulesFile, EveryListedTypeOfEveryLevelIsDrawn)
{
    TempGameTree tree{"Data/System"};
    ScopedWorkDir cwd(tree.workDir());
    for (const std::string& name : levelNames()) {
        Engine e;
        ASSERT_TRUE(e->readCacheFile(name)) << e->problem();
        const GamePlayData& d = e.data;
        struct List {
            const char* title;
            std::vector<std::string> names;
            // Maps a random unit value to a 0-based type index, the same way the game's pick does.
            std::function<uint32_t(double)> pick;
        };
        std::vector<List> lists = {{"OVNI", {}, [&](double r) { return d.pickOvniType(r); }},
                                   {"INTERVAL_PICKUPS", {}, [&](double r) { return d.pickIntervalPickupType(r); }},
                                   {"TIME_PICKUPS", {}, [&](double r) { return d.pickTimePickupType(r); }}};
        for (const OvniSpawnType& t : d.ovniTypes)
            lists[0].names.push_back(t.name);
        for (const PickupSpawnType& t : d.intervalPickupTypes)
            lists[1].names.push_back(t.name);
        for (const PickupSpawnType& t : d.timePickupTypes)
            lists[2].names.push_back(t.name);
        for (const List& list : lists) {
            RandomGenerator random;
            // A fixed seed makes the 10,000 draws the same on every run, so a failure repeats.
            random.seed(43);
            std::vector<uint32_t> drawn(list.names.size(), 0);
            // An empty list makes no draws. `drawn.at` throws if a pick returns an index past the
            // list.
            for (int i = 0; i < 10000 && !drawn.empty(); ++i)
                ++drawn.at(list.pick(random.nextUnit()));
            for (size_t t = 0; t < drawn.size(); ++t)
                EXPECT_GT(drawn[t], 0u) << name << " " << list.title << " type " << t + 1 << " " << list.names[t];
        }
    }
}

// The HUD flags of every level against what the level uses: the lives, the wave number and the
// wave bar show together (LivesBarHud), so the flag is on wherever a level has lives, waves or a
// bar; a bar shows a variable that moves between its full and empty marks; a wave level's bar is
// its wave variable.
TEST(ModeRulesFile, EveryLevelShowsWhatItUses)
{
    TempGameTree tree{"Data/System"};
    ScopedWorkDir cwd(tree.workDir());
    for (const std::string& name : levelNames()) {
        SCOPED_TRACE(name);
        Engine e;
        ASSERT_TRUE(e->readCacheFile(name)) << e->problem();
        const GameRulesManager& r = *e;
        // A level counts as a wave level only if the wave system is on and it has more than one
        // wave.
        const bool waves = r.UseWaveSystem && r.NumWaves > 1;
        if (e.data.NumLives > 0 || waves || r.WaveBarHud) {
            EXPECT_TRUE(r.LivesBarHud);
        }
        if (waves) {
            EXPECT_TRUE(r.WaveBarHud);
            EXPECT_EQ(r.WaveBarMechIndx, r.WaveClear_MechIdx);
        }
        if (r.WaveBarHud) {
            // WaveBarMechIndx is 1-based. `at` throws if it is 0 or past the variables.
            const MechaVariable& bar = e.data.mechaVars.at(r.WaveBarMechIndx - 1);
            EXPECT_NE(bar.DefA, bar.DefB) << "the bar never moves";
        }
        EXPECT_TRUE(r.ScoreHud || r.ChronoHud) << "no result shown";
        EXPECT_TRUE(r.HPHud && r.KillHud);
    }
}

namespace {
// One play of a level from its built cache, run by the rules alone in quarter seconds with the
// events a play would raise; the vehicle is not in this play, so losing by destruction is left out.
struct RulesPlay {
    // The engine reads the level's built cache from the tree's Data/System.
    Engine e;
    float time = 0.0f;

    explicit RulesPlay(const std::string& name)
    {
        EXPECT_TRUE(e->readCacheFile(name)) << e->problem();
        // With no vehicle in this play, losing by destruction is turned off.
        e->LC_PDestroyed = 0;
        // Phase 1 is play. run() returns the phase it ends in: 1 still playing, 2 cleared, 3 lost.
        e.data.playPhase = 1;
    }
    GamePlayData& data() { return e.data; }
    // Runs until the play ends or `seconds` have passed; `act` runs before each step.
    uint32_t run(float seconds, const std::function<void(RulesPlay&)>& act = {})
    {
        // Steps of 0.25 s. `time` counts the steps taken, so run(600) makes at most 2400 updates
        // and stops at the first step that leaves phase 1.
        for (const float end = time + seconds; time < end && e.data.playPhase == 1; time += 0.25f) {
            if (act)
                act(*this);
            e->update(0.25f, nullptr);
        }
        return e.data.playPhase;
    }
    // Raises a kill of the 0-based type the way this harness has a play do it: the type's kill
    // count, the reported flag and the rules' kill event.
    void kill(uint32_t type)
    {
        ++e.data.ovniTypes.at(type).playerKills;
        e.data.killReported = 1;
        e.data.onOvniPlayerKill(type);
    }
};

// Searches the same Challenge_t_c grid as levelNames for the level's BronzeThreshold. A missing
// level fails the test without stopping it and gives 0.
float bronzeOf(const std::string& level)
{
    IniSource campaign;
    EXPECT_TRUE(campaign.load(testsupport::repoDataDir() + "/tables/GCampA.ini"));
    for (uint32_t t = 1; t < 10; ++t)
        for (uint32_t c = 1; c < 10; ++c) {
            const std::string section = "Challenge_" + std::to_string(t) + "_" + std::to_string(c);
            if (campaign.text(section, "Name") == level)
                return campaign.real(section, "BronzeThreshold");
        }
    ADD_FAILURE() << level << " is not in the campaign";
    return 0.0f;
}
}  // namespace

// Each challenge's clear and lose conditions ask for what its objective says: a challenge to
// destroy or to score is not cleared by waiting, and is cleared by doing what it asks; a score
// challenge cleared with its bronze target reached, and lost short of it when the clock runs out;
// a time challenge lost once its clock has passed the bronze time, when no medal can be won.
TEST(ModeRulesFile, ChallengesAreClearedByTheirObjectivesNotByWaiting)
{
    TempGameTree tree{"Data/System"};
    ScopedWorkDir cwd(tree.workDir());
    const auto killEverySecond = [](uint32_t type) {
        return [type](RulesPlay& p) {
            // Steps of 0.25 are exact in float, so `time` lands exactly on 0, 1, 2, ... and the
            // modulo is exactly 0 once per second.
            if (std::fmod(p.time, 1.0f) == 0.0f)
                p.kill(type);
        };
    };
    struct Case {
        const char* level;
        uint32_t waited;  // the phase after waiting: lost (3), or cleared (2) where holding out is
                          // the objective
        const char* lostAs;  // the end panel's reason for the loss by waiting: what ran out
        std::function<void(RulesPlay&)> objective;
    };
    const std::vector<Case> cases = {
        {"Ch1_FirstContact", 3, "Target Score Missed", killEverySecond(0)},
        {"Ch1_ScrapRun", 3, "Too Slow", killEverySecond(0)},
        {"Ch1_HoldTheLine", 3, "Waves Not Beaten in Time", killEverySecond(0)},
        {"Ch2_HotMetal", 3, "Target Score Missed", killEverySecond(0)},
        {"Ch2_ConveyorChase", 3, "Too Slow", killEverySecond(0)},
        {"Ch2_ColourFurnace", 3, "Target Score Missed", killEverySecond(1)},
        {"Ch2_Meltdown", 3, "Mothership Got Away", [](RulesPlay& p) {
             // An exact comparison works for the same reason: 30.0 is reached after 120 exact
             // quarter steps.
             if (p.time == 30.0f)
                 p.kill(0);  // the mothership
         }},
        {"Ch3_NightRally", 3, "Too Slow", [](RulesPlay& p) {
             if (p.time == 40.0f)
                 p.data().onAreaEnter(0, 1);
         }},
        {"Ch3_SwarmTide", 3, "First Wave Not Beaten", killEverySecond(0)},
        {"Ch3_LastLight", 3, "Beacon Lost", [](RulesPlay& p) { p.data().onAreaInside(0, 1, 0.25f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        {
            RulesPlay idle(c.level);
            // Left alone, each level must end in its `waited` phase within 600 seconds.
            EXPECT_EQ(idle.run(600.0f), c.waited) << "waiting, at " << idle.time << " s";
            if (c.waited == 3) {
                EXPECT_EQ(idle.data().resultCaption, c.lostAs);
            }
            if (c.waited == 3 && idle.e->ChronoHud) {
                // A time challenge: ended in the test second after its clock passed the bronze time.
                const float bronze = bronzeOf(c.level);
                // A time challenge must end after its bronze time and within five quarter steps
                // past it.
                EXPECT_GT(idle.time, bronze);
                EXPECT_LE(idle.time, bronze + 1.25f);
            }
        }
        // Run again from a fresh cache, doing what the level asks must clear it.
        if (c.objective) {
            RulesPlay play(c.level);
            EXPECT_EQ(play.run(600.0f, c.objective), 2u) << "doing what it asks, at " << play.time << " s";
        }
    }

    // A score challenge: cleared when the clock runs out with the bronze score reached (the
    // result then wins a medal), lost with one kill less.
    for (const char* level : {"Ch1_FirstContact", "Ch2_HotMetal", "Ch2_ColourFurnace"}) {
        SCOPED_TRACE(level);
        const float bronze = bronzeOf(level);
        for (const bool short_ : {false, true}) {
            RulesPlay play(level);
            const float perKill = play.data().ovniTypes.at(0).rows.at(0).pKill;
            ASSERT_GT(perKill, 0.0f);
            const float countdown = play.data().mechaVars.at(1).value;
            // Kills at the start of the play, below the first multiplier step.
            const int kills = static_cast<int>(std::ceil(bronze / perKill)) - (short_ ? 1 : 0);
            for (int k = 0; k < kills; ++k)
                play.kill(0);
            // One update counts the kills. `time` is advanced by hand so the harness clock matches
            // this step.
            play.e->update(0.25f, nullptr);
            play.time += 0.25f;
            // The second mecha variable's start value is taken as the clock. Two seconds before it
            // runs out, the play is still on.
            EXPECT_EQ(play.run(countdown - 2.0f), 1u) << "before the clock runs out";
            // Ten seconds more take it past the clock. The play is cleared with enough kills and
            // lost one kill short.
            EXPECT_EQ(play.run(10.0f), short_ ? 3u : 2u);
            if (!short_) {
                EXPECT_GE(play.data().resultValue, bronze);
            }
        }
    }

    // Meltdown: the mothership's wreck alone, the first kill of the play, clears it with the bronze
    // score.
    {
        SCOPED_TRACE("Ch2_Meltdown");
        RulesPlay play("Ch2_Meltdown");
        ASSERT_EQ(play.data().ovniTypes.size(), 2u);
        play.kill(0);
        // The kill made before any update clears the level within five seconds.
        EXPECT_EQ(play.run(5.0f), 2u);
        EXPECT_GE(play.data().resultValue, bronzeOf("Ch2_Meltdown"));
    }
}

// The play-settings file is read once, by the game's play data: reading a mode's rules at each
// play (which tries them on scratch objects first) neither reads it again nor tells its fault
// again, however it stands by then.
TEST(ModeRulesFile, PlayLoadsNeverReadThePlaySettingsFile)
{
    ModeTree t;
    t.writeMode("Full", kFullMode);
    {
        Engine builder;
        ASSERT_TRUE(builder->loadIniFile("Full")) << builder->problem();
        ASSERT_TRUE(builder->writeCacheFile("Full"));
    }
    // The settings file is damaged before the game's play data is made, so its one read reports
    // the fault.
    testsupport::writeTextFile(GamePlayData::kSettingsPath, "damaged");
    testsupport::LogCapture log;
    testsupport::StderrCapture terminal;
    // Making the engine builds the play data, which reads the settings file once. The read is
    // logged once under its path.
    Engine game;  // the game's play data, made at start
    const size_t told = log.count(GamePlayData::kSettingsPath);
    EXPECT_EQ(told, 1u);
    for (const char* settings : {"missing", "damaged again"}) {
        SCOPED_TRACE(settings);
        // The file is first removed, then damaged differently, to show that neither state is read
        // again.
        if (std::string(settings) == "missing")
            std::filesystem::remove(GamePlayData::kSettingsPath);
        else
            testsupport::writeTextFile(GamePlayData::kSettingsPath, "still damaged");
        const float turbo = game.data.turboTimeFactor();
        // Each new manager works over the same play data, like a play's load, and reads the cache.
        auto rules = game.make(nullptr);
        ASSERT_TRUE(rules->readCacheFile("Full")) << rules->problem();
        // The turbo factor keeps the value read at start, whatever the file now holds.
        EXPECT_EQ(game.data.turboTimeFactor(), turbo);
    }
    EXPECT_EQ(log.count(GamePlayData::kSettingsPath), told);
    // The terminal saw the settings fault once, from the read when the engine was made.
    EXPECT_EQ(testsupport::occurrences(terminal.finish(), "Play settings"), 1u);
}

}  // namespace mode_rules_file
