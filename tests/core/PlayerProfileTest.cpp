/*
 * Tests PlayerProfile: how it reads the game-mode table and the added interface texts, how it
 * saves and reloads a player's progress file, when locked modes open, and how it copes with
 * damaged tables, damaged or impossible profile files, failed saves and bad names. Helpers write
 * mode and text tables in the reader's binary layout from small fixtures. ProfileTree puts a fresh
 * game tree with such a table in place and enters its working folder. Profile files are patched
 * word by word at worked-out offsets to check which changes are set aside as .bak copies and which
 * load as they stand.
 */
#include "core/BinaryIO.h"
#include "core/PlayerProfile.h"
#include "core/RandomGenerator.h"
#include "platform/Platform.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <OgreConfigFile.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

namespace player_profile {

using testsupport::ScopedWorkDir;
using testsupport::TempGameTree;
namespace fs = std::filesystem;

namespace {

// A NaN never compares as better and must never load as a stored time.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A small mode table, written in the layout the profile reads.
struct FixtureMode {
    std::string name;
    bool locked = false;
    // The code isResultBetter uses to decide whether a new result replaces the mode's best.
    uint32_t compareType = ResultLess;
    bool unlockByResult = false;
    // With unlockByResult set, refMode's best is tested against threshold using unlockCompare.
    uint32_t refMode = 0, unlockCompare = 0;
    float threshold = 0.0f;
    bool unlockByPlays = false;
    // With unlockByPlays set, refMode2's finished plays must reach requiredPlays.
    uint32_t refMode2 = 0, requiredPlays = 0;
    bool unlockByLevel = false;
    uint32_t requiredLevel = 0;
};

// The layout fixes 91 interface texts per language.
constexpr uint32_t kTableTexts = 91;

// Layout: magic, language count, 91 texts per language, mode count, then per mode its name, lock
// flag, second name and compare code, a title, play text and unlock text per language, and the
// three unlock rules. Texts are named "lang#i" so a read shows its index and language.
std::vector<uint8_t> modeTableBytes(const std::vector<std::string>& languages, const std::vector<FixtureMode>& modes)
{
    BinaryWriter w;
    w.writeU32(PlayerProfile::kModeTableMagic);
    w.writeU32(static_cast<uint32_t>(languages.size()));
    for (const std::string& lang : languages)
        for (uint32_t i = 0; i < kTableTexts; ++i)
            writeBinString(w, lang + "#" + std::to_string(i));
    w.writeU32(static_cast<uint32_t>(modes.size()));
    for (const FixtureMode& m : modes) {
        writeBinString(w, m.name);
        w.writeBool(m.locked);
        writeBinString(w, m.name + "2");
        w.writeU32(m.compareType);
        // getModeTitle returns the first of these three strings; getModeDescription returns the
        // unlock text while the mode is locked and the play text once it is open.
        for (const std::string& lang : languages) {
            writeBinString(w, lang + " " + m.name);
            writeBinString(w, lang + " play " + m.name);
            writeBinString(w, lang + " unlock " + m.name);
        }
        w.writeBool(m.unlockByResult);
        w.writeU32(m.refMode);
        w.writeU32(m.unlockCompare);
        w.writeF32(m.threshold);
        w.writeBool(m.unlockByPlays);
        w.writeU32(m.refMode2);
        w.writeU32(m.requiredPlays);
        w.writeBool(m.unlockByLevel);
        w.writeU32(m.requiredLevel);
    }
    return w.bytes();
}

// Mode 0 open; 1 by result (mode 0 best reaching 100); 2 by plays (mode 0 finished twice);
// 3 by level 0 (open at once); 4 with no rule; 5 by result of a mode that does not exist.
std::vector<FixtureMode> fixtureModes()
{
    std::vector<FixtureMode> m(6);
    m[0].name = "Open";
    // Aggregate order: name, locked, compare code, unlock by result, reference mode, unlock
    // compare, threshold.
    m[1] = {"ByResult", true, ResultLess, true, 0, ResultLessOrEqual, 100.0f};
    m[2].name = "ByPlays";
    m[2].locked = true;
    m[2].unlockByPlays = true;
    m[2].refMode2 = 0;
    m[2].requiredPlays = 2;
    m[3].name = "ByLevel";
    m[3].locked = true;
    m[3].unlockByLevel = true;
    m[4].name = "Never";
    m[4].locked = true;
    // Mode 5 names modes 77 and 99, which a table of six does not hold, so neither rule can ever
    // open it.
    m[5] = {"BadRef", true, ResultLess, true, 77, ResultLessOrEqual, 0.0f, true, 99, 0};
    return m;
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The mode table and profiles lie in subfolders the tree may lack, so these are created first.
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(writeFileAtomically(path, bytes.data(), bytes.size()));
}

std::vector<uint8_t> readBytes(const std::string& path)
{
    const std::string s = testsupport::readTextFile(path);
    // Whole-file bytes, so tests can compare stored and set-aside files exactly.
    return {s.begin(), s.end()};
}

// A temporary game tree with the fixture mode table, entered for the test's life.
struct ProfileTree {
    TempGameTree tree{{"Bin/Game/resources.cfg"}};
    ScopedWorkDir dir{tree.workDir()};
    RandomGenerator random;

    // The generator is seeded so each tree draws the same numbers; the table is written before any
    // profile exists because a profile reads it when constructed.
    explicit ProfileTree(const std::vector<uint8_t>& table = modeTableBytes({"en", "es"}, fixtureModes()))
    {
        random.seed(7);
        writeBytes(PlayerProfile::modeTablePath(), table);
    }
    // profilePath is relative, resolved against the working folder dir has entered.
    std::string profileFile(const std::string& name) const { return PlayerProfile::profilePath(name); }
};

}  // namespace

TEST(ResultCompare, CodesAndNaN)
{
    struct Case {
        uint32_t code;
        float a, b;
        bool better;
    };
    // Codes 1 and 2 are strict less-than and greater-than, 3 and 4 their or-equal forms: code 3
    // accepts 2 against 2, code 1 does not.
    const Case cases[] = {
        {1, 1, 2, true},  {1, 2, 2, false}, {1, 3, 2, false},  //
        {2, 3, 2, true},  {2, 2, 2, false}, {2, 1, 2, false},  //
        {3, 1, 2, true},  {3, 2, 2, true},  {3, 3, 2, false},  //
        {4, 3, 2, true},  {4, 2, 2, true},  {4, 1, 2, false},  //
        {0, 2, 2, true},  {0, 1, 2, false}, {9, 2, 2, true},   // any other code: equality
    };
    for (const Case& c : cases)
        EXPECT_EQ(isResultBetter(c.code, c.a, c.b), c.better) << c.code << " " << c.a << " " << c.b;
    // Every comparison involving a NaN is false, so a NaN result never counts as better.
    for (uint32_t code = 0; code <= 5; ++code) {
        EXPECT_FALSE(isResultBetter(code, kNaN, 1.0f)) << code;
        EXPECT_FALSE(isResultBetter(code, 1.0f, kNaN)) << code;
        EXPECT_FALSE(isResultBetter(code, kNaN, kNaN)) << code;
    }
}

// The table the data builder wrote from data/tables/GMode.ini reads back with every text and mode.
TEST(GameModeTable, BuiltTableMatchesItsSource)
{
    // The tree holds the built GMode.Dat; no table is written here.
    TempGameTree tree({"Data/System/GMode.Dat"});
    ScopedWorkDir dir(tree.workDir());
    RandomGenerator random;
    PlayerProfile profile("Reader", &random);
    ASSERT_TRUE(profile.tablesLoaded());

    Ogre::ConfigFile src;
    src.load(testsupport::repoDataDir() + "/tables/GMode.ini", "=", true);
    // Source values are quoted; the quotes are cut off and the UTF-8 text is turned into the
    // CP1252 the table stores. A value shorter than two characters fails the check and is used as
    // it is.
    const auto text = [&](const std::string& section, const std::string& key) {
        std::string v = src.getSetting(key, section);
        EXPECT_GE(v.size(), 2u) << section << " " << key;
        return v.size() < 2 ? v : platform::utf8ToCp1252(v.substr(1, v.size() - 2));
    };
    const auto number = [&](const std::string& section, const std::string& key) {
        return std::stoul(src.getSetting(key, section));
    };

    ASSERT_EQ(profile.getLanguageCount(), 2u);
    for (uint32_t l = 0; l < profile.getLanguageCount(); ++l)
        for (uint32_t i = 0; i < kTableTexts; ++i)
            EXPECT_EQ(profile.getText(l, static_cast<UiTextId>(i)), text("Texts_" + std::to_string(l), std::to_string(i)))
                << l << " " << i;

    const char* menuTitles[] = {"Arcade Mode",       "Time Attack Mode",  "Survival Mode",
                                "Vampire Mode",      "Colour Combo Mode", "Close Combat Mode"};
    ASSERT_EQ(profile.getModeCount(), 6u);
    for (uint32_t i = 0; i < 6; ++i) {
        const std::string s = "Mode_" + std::to_string(i);
        const GameModeDef& m = *profile.getMode(i);
        // Language 0 titles are the menu names; every other field is compared with its source
        // section.
        EXPECT_EQ(profile.getModeTitle(0, i), menuTitles[i]);
        EXPECT_EQ(m.name, text(s, "Name"));
        EXPECT_EQ(m.secondName, text(s, "SecondName"));
        EXPECT_EQ(m.compareType, number(s, "Compare"));
        EXPECT_EQ(m.unlockByResult, number(s, "UnlockByResult") == 1);
        EXPECT_EQ(m.refMode, number(s, "RefMode"));
        EXPECT_EQ(m.unlockCompare, number(s, "UnlockCompare"));
        EXPECT_EQ(m.threshold, std::stof(src.getSetting("Threshold", s)));
        EXPECT_EQ(m.unlockByPlays, number(s, "UnlockByPlays") == 1);
        EXPECT_EQ(m.refMode2, number(s, "RefMode2"));
        EXPECT_EQ(m.requiredPlays, number(s, "RequiredPlays"));
        EXPECT_EQ(m.unlockByLevel, number(s, "UnlockByLevel") == 1);
        EXPECT_EQ(m.requiredLevel, number(s, "RequiredLevel"));
        // A fresh profile: the lock is the table's own.
        EXPECT_EQ(m.locked, number(s, "Locked") == 1);
        ASSERT_EQ(m.texts.size(), 2u);
        for (uint32_t l = 0; l < 2; ++l) {
            const std::string n = std::to_string(l);
            EXPECT_EQ(m.texts[l].title, text(s, "Title_" + n));
            EXPECT_EQ(m.texts[l].description, text(s, "Description_" + n));
            EXPECT_EQ(m.texts[l].howToUnlock, text(s, "HowToUnlock_" + n));
        }
    }
    // Texts keep their trailing marks and their accented letters.
    EXPECT_EQ(profile.getText(0, UiTextId::GarageTune), "TUNE:");
    EXPECT_EQ(profile.getText(0, UiTextId::HudAmmo), "Ammo");
    EXPECT_EQ(profile.getText(0, UiTextId::EndResult), "Result");
    EXPECT_EQ(profile.getText(0, UiTextId::SelTier), "Tier");
    EXPECT_EQ(profile.getText(1, UiTextId::LanguageName), "Espa\xF1ol");
}


// A table written to the layout: two languages of 91 texts, then the modes. Every text of both
// languages reads at its own index, and the modes after them read whole.
TEST(GameModeTable, TableOfTheLayoutReadsEveryTextOfEveryLanguageAtItsIndex)
{
    ProfileTree t(modeTableBytes({"en", "es"}, fixtureModes()));
    PlayerProfile p("Layout", &t.random);
    ASSERT_TRUE(p.tablesLoaded());
    ASSERT_EQ(p.getLanguageCount(), 2u);
    const char* languages[] = {"en", "es"};
    for (uint32_t l = 0; l < 2; ++l)
        for (uint32_t i = 0; i < kTableTexts; ++i)
            EXPECT_EQ(p.getText(l, static_cast<UiTextId>(i)), languages[l] + std::string("#") + std::to_string(i))
                << l << " " << i;
    ASSERT_EQ(p.getModeCount(), 6u);
    EXPECT_EQ(p.getModeName(5), "BadRef");
    // getModeTitle takes the language first, then the mode.
    EXPECT_EQ(p.getModeTitle(1, 0), "es Open");
    // Mode 4 is locked, so its description is the unlock text.
    EXPECT_EQ(p.getModeDescription(1, 4), "es unlock Never");
}

namespace {
// The added texts' table: magic, languages, texts per language, then the texts.
std::vector<uint8_t> addedTableBytes(const std::vector<std::string>& languages, uint32_t count,
                                     uint32_t magic = UiAddedTextTable::kMagic)
{
    // Text i is named "lang+id" with id = kFirst + i, so a read shows which id and language it
    // came from.
    BinaryWriter w;
    w.writeU32(magic);
    w.writeU32(static_cast<uint32_t>(languages.size()));
    w.writeU32(count);
    for (const std::string& lang : languages)
        for (uint32_t i = 0; i < count; ++i)
            writeBinString(w, lang + "+" + std::to_string(UiAddedTextTable::kFirst + i));
    return w.bytes();
}
}  // namespace

// The added texts come from their own table in both languages; a missing or damaged table, or
// one without a language, leaves the built-in English, and the game-mode texts are untouched.
TEST(AddedTexts, ComeFromTheirTableOrTheBuiltInEnglish)
{
    const uint32_t count = UiAddedTextTable::kCount;
    const std::vector<uint8_t> good = addedTableBytes({"en", "es"}, count);
    // Bytes 4 to 7 hold the language count 2; setting byte 4 to 0xFF and byte 7 to 0x7F makes the
    // count 0x7F0000FF.
    std::vector<uint8_t> hugeLanguages = good;
    hugeLanguages[4] = 0xFF;
    hugeLanguages[7] = 0x7F;
    std::vector<uint8_t> trailing = good;
    // One extra byte after the last text is enough for the reader to reject the table.
    trailing.push_back(0);
    const std::string builtIn = UiAddedTextTable::builtIn(UiTextId::QuitQuestion);
    ASSERT_EQ(builtIn, "Do you really want to quit?");

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;  // empty: no file
        std::string quit0, quit1, saved1;  // QuitQuestion in both languages, SaveWhatSettings in language 1
        bool logged;
    };
    const std::string settings = UiAddedTextTable::builtIn(UiTextId::SaveWhatSettings);
    // "fewer texts" holds only id 91, so id 100 falls back to English; "one language" leaves
    // language 1 wholly English; neither case is logged.
    const Case cases[] = {
        {"both languages", good, "en+91", "es+91", "es+100", false},
        {"missing", {}, builtIn, builtIn, settings, true},
        {"wrong magic", addedTableBytes({"en", "es"}, count, 7), builtIn, builtIn, settings, true},
        {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 2), builtIn, builtIn, settings, true},
        {"huge language count", hugeLanguages, builtIn, builtIn, settings, true},
        {"bytes after the texts", trailing, builtIn, builtIn, settings, true},
        {"one language", addedTableBytes({"en"}, count), "en+91", builtIn, settings, false},
        {"fewer texts", addedTableBytes({"en", "es"}, 1), "en+91", "es+91", settings, false},
        {"more texts", addedTableBytes({"en", "es"}, count + 3), "en+91", "es+91", "es+100", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProfileTree t;
        if (!c.bytes.empty())
            writeBytes(UiAddedTextTable::path(), c.bytes);
        testsupport::LogCapture log;
        PlayerProfile p("Texts", &t.random);
        EXPECT_EQ(p.getText(0, UiTextId::QuitQuestion), c.quit0);
        EXPECT_EQ(p.getText(1, UiTextId::QuitQuestion), c.quit1);
        EXPECT_EQ(p.getText(1, UiTextId::SaveWhatSettings), c.saved1);
        // ApplyNotice comes from the mode table whatever the added table holds.
        EXPECT_EQ(p.getText(1, UiTextId::ApplyNotice), "es#84");
        EXPECT_EQ(p.getText(2, UiTextId::QuitQuestion), "");  // no such language in the game
        // The fallback is logged once, and only when the table is missing or rejected.
        EXPECT_EQ(log.count("Added interface texts"), c.logged ? 1u : 0u);
    }
}

// With the shipped table a new player sees every mode soon: each locked mode opens after at most
// two finished plays of the mode before it, whatever their scores, and its unlock text names
// that mode in both languages.
TEST(GameModeTable, EveryModeOpensAfterOneOrTwoPlaysOfTheOneBefore)
{
    TempGameTree tree({"Data/System/GMode.Dat"});
    ScopedWorkDir dir(tree.workDir());
    RandomGenerator random;
    PlayerProfile profile("Newcomer", &random);
    ASSERT_TRUE(profile.tablesLoaded());
    const uint32_t modes = profile.getModeCount();
    ASSERT_EQ(modes, 6u);
    EXPECT_FALSE(profile.getMode(0)->locked);
    for (uint32_t m = 1; m < modes; ++m) {
        SCOPED_TRACE(profile.getModeName(m));
        ASSERT_TRUE(profile.getMode(m)->locked);
        int plays = 0;
        // A beginner's poor result, one finished play at a time.
        while (profile.getMode(m)->locked && plays < 5) {
            profile.recordModeResult(m - 1, 100.0f);
            ++plays;
        }
        EXPECT_LE(plays, 2);
        // Opening one mode must not open any later one.
        for (uint32_t next = m + 1; next < modes; ++next)
            EXPECT_TRUE(profile.getMode(next)->locked) << profile.getModeName(next) << " opened early";
        const GameModeDef& mode = *profile.getMode(m);
        ASSERT_EQ(mode.texts.size(), 2u);
        // In each language the unlock text names the earlier mode by its title in that language.
        for (uint32_t l = 0; l < mode.texts.size(); ++l)
            EXPECT_NE(mode.texts[l].howToUnlock.find(profile.getModeTitle(l, m - 1)), std::string::npos)
                << mode.texts[l].howToUnlock;
    }
}

// The shipped added texts match their source in both languages.
TEST(AddedTexts, BuiltTableMatchesItsSource)
{
    TempGameTree tree({"Data/System/GMode.Dat", "Data/System/GTextAdd.Dat"});
    ScopedWorkDir dir(tree.workDir());
    RandomGenerator random;
    PlayerProfile profile("Reader", &random);
    ASSERT_EQ(profile.getLanguageCount(), 2u);

    Ogre::ConfigFile src;
    src.load(testsupport::repoDataDir() + "/tables/GTextAdd.ini", "=", true);
    for (uint32_t l = 0; l < 2; ++l) {
        for (uint32_t i = 0; i < UiAddedTextTable::kCount; ++i) {
            const uint32_t id = UiAddedTextTable::kFirst + i;
            // Keys are the text ids, in one section per language.
            const std::string v = src.getSetting(std::to_string(id), "Texts_" + std::to_string(l));
            ASSERT_GE(v.size(), 2u) << l << " " << id;
            EXPECT_EQ(profile.getText(l, static_cast<UiTextId>(id)), platform::utf8ToCp1252(v.substr(1, v.size() - 2)))
                << l << " " << id;
        }
    }
    // Spot checks that whole phrases and CP1252 letters came through.
    EXPECT_EQ(profile.getText(1, UiTextId::RecordsUnavailable), "Sin tabla mundial");
    EXPECT_EQ(profile.getText(0, UiTextId::SaveWhatProfile), "Your profile");
}

TEST(PlayerProfile, SaveWritesTheFileLayout)
{
    ProfileTree t;
    {
        // The block ends p's life, so the file read below holds every value set inside it.
        PlayerProfile p("ab", &t.random);
        p.profileCounter = 3;
        p.playTime = 1.5f;
        p.freePlayTime = 2.5f;
        p.challengePlayTime = 3.5f;
        p.getMode(0)->progress0 = 4;
        p.getMode(0)->progress3 = 99.9f;
        p.recordModeResult(0, 12.75f);
    }
    BinaryReader in;
    ASSERT_TRUE(in.open(t.profileFile("ab")));
    uint32_t u = 0;
    float f = 0;
    // The same word opens and closes the file, checked again after the modes.
    EXPECT_TRUE(in.readU32(u) && u == 34646u);
    EXPECT_EQ(readBinString(in), "HGFYWEMI");
    EXPECT_EQ(readBinString(in), "ab");
    EXPECT_TRUE(in.readU32(u) && u == 1u);
    EXPECT_TRUE(in.readU32(u) && u == 20205778u);  // the name number of "ab"
    EXPECT_TRUE(in.readU32(u) && u != 1u);         // a random number was drawn
    EXPECT_TRUE(in.readU32(u) && u == 3u);
    EXPECT_TRUE(in.readF32(f) && f == 1.5f);
    EXPECT_TRUE(in.readF32(f) && f == 2.5f);
    EXPECT_TRUE(in.readF32(f) && f == 3.5f);
    EXPECT_TRUE(in.readU32(u) && u == 6u);
    // Best 12.75 is stored as 12 and progress3 99.9 as 99: both are cut to whole numbers.
    const uint32_t mode0[] = {4, 1, 12, 99};  // started, finished, best and world best as whole numbers
    for (uint32_t expected : mode0)
        EXPECT_TRUE(in.readU32(u) && u == expected) << expected;
    // Modes 1 to 5 were never touched: four zero words each.
    for (int i = 0; i < 5 * 4; ++i)
        EXPECT_TRUE(in.readU32(u) && u == 0u);
    EXPECT_TRUE(in.readU32(u) && u == 34646u);
    EXPECT_TRUE(in.ok());
    // The closing word is the last data; nothing follows it.
    EXPECT_TRUE(in.atEnd());
}

TEST(PlayerProfile, ProgressRoundTripsAndResetKeepsIdentity)
{
    ProfileTree t;
    uint32_t nameNumber = 0, randomNumber = 0;
    {
        PlayerProfile p("Pilot_1", &t.random);
        EXPECT_TRUE(fs::exists(t.profileFile("Pilot_1")));  // a new profile is written at once
        nameNumber = p.getNameNumber();
        randomNumber = p.getRandomNumber();
        p.profileCounter = 2;
        p.playTime = 60.0f;
        p.getMode(0)->progress3 = -3.0f;  // out-of-range values are clamped when stored
        p.getMode(1)->progress3 = 5000.5f;
        p.recordModeResult(0, 300.0f);
        p.recordModeResult(0, 250.0f);  // lower: best stays 300
        // 1e20 is past any 32-bit whole number, so it is stored as the largest, 4294967295, which
        // reads back as the float 4294967296.
        p.recordModeResult(2, 1e20f);
    }
    {
        PlayerProfile p("Pilot_1", &t.random);
        EXPECT_EQ(p.getNameNumber(), nameNumber);
        EXPECT_EQ(p.getRandomNumber(), randomNumber);
        EXPECT_EQ(p.profileCounter, 2u);
        EXPECT_EQ(p.playTime, 60.0f);
        EXPECT_EQ(p.getMode(0)->playCount, 2u);
        EXPECT_EQ(p.getMode(0)->best, 300.0f);
        EXPECT_EQ(p.getMode(0)->progress3, 0.0f);
        // 5000.5 is cut to 5000.
        EXPECT_EQ(p.getMode(1)->progress3, 5000.0f);
        EXPECT_EQ(p.getMode(2)->best, 4294967296.0f);  // the largest whole number stored
        // Locks come back from the stored progress.
        EXPECT_FALSE(p.getMode(1)->locked);
        EXPECT_FALSE(p.getMode(2)->locked);

        // Reset clears the counter, the plays and the bests, but keeps the play time, progress3
        // and both identity numbers.
        p.resetProgress();
        EXPECT_EQ(p.profileCounter, 0u);
        EXPECT_EQ(p.getMode(0)->playCount, 0u);
        EXPECT_EQ(p.getMode(0)->best, 0.0f);
        EXPECT_EQ(p.getMode(1)->progress3, 5000.0f);
        // Once unlocked, a mode stays so for the life of the profile.
        EXPECT_FALSE(p.getMode(1)->locked);
    }
    // After reloading, mode 0's best is 0, so the result rule for mode 1 no longer holds.
    PlayerProfile p("Pilot_1", &t.random);
    EXPECT_EQ(p.getMode(0)->playCount, 0u);
    EXPECT_EQ(p.getNameNumber(), nameNumber);
    EXPECT_EQ(p.playTime, 60.0f);
    EXPECT_EQ(p.getMode(1)->progress3, 5000.0f);
    EXPECT_TRUE(p.getMode(1)->locked);  // worked out again from the reset progress
}

TEST(PlayerProfile, UnlockRules)
{
    ProfileTree t;
    PlayerProfile p("Unlocker", &t.random);
    EXPECT_FALSE(p.getMode(0)->locked);
    EXPECT_TRUE(p.getMode(1)->locked);
    EXPECT_TRUE(p.getMode(2)->locked);
    EXPECT_FALSE(p.getMode(3)->locked);  // level 0 reaches required level 0 at creation
    EXPECT_EQ(p.getModeDescription(0, 1), "en unlock ByResult");
    // An open mode's description is its play text.
    EXPECT_EQ(p.getModeDescription(1, 0), "es play Open");

    // 99 is short of the threshold of 100, and one play is short of the two needed.
    p.recordModeResult(0, 99.0f);
    EXPECT_TRUE(p.getMode(1)->locked);
    EXPECT_TRUE(p.getMode(2)->locked);
    // The play that reaches the count unlocks at once; the result reaching the threshold too.
    p.recordModeResult(0, 100.0f);
    EXPECT_FALSE(p.getMode(1)->locked);
    EXPECT_FALSE(p.getMode(2)->locked);
    EXPECT_EQ(p.getModeDescription(0, 1), "en play ByResult");

    // No rule, or rules naming modes that do not exist: locked for ever.
    for (int i = 0; i < 5; ++i)
        p.recordModeResult(0, 1000.0f);
    // More plays open nothing for a mode with no rule or with rules naming absent modes.
    EXPECT_TRUE(p.getMode(4)->locked);
    EXPECT_TRUE(p.getMode(5)->locked);
}

TEST(PlayerProfile, CompareCodeOfTheModeDecidesTheBest)
{
    std::vector<FixtureMode> modes(2);
    modes[0] = {"High", false, ResultLess};
    // High uses ResultLess and Low uses ResultGreater; a one-language table is enough here.
    modes[1] = {"Low", false, ResultGreater};
    ProfileTree t(modeTableBytes({"en"}, modes));
    PlayerProfile p("Comparer", &t.random);
    for (float r : {300.0f, 250.0f, kNaN}) {
        // Each result goes to both modes: 250 does not replace 300 in High, the NaN replaces
        // nothing in either, yet each play is still counted.
        p.recordModeResult(0, r);
        p.recordModeResult(1, r);
    }
    EXPECT_EQ(p.getMode(0)->best, 300.0f);
    EXPECT_EQ(p.getMode(1)->best, 0.0f);  // every best starts at 0, and positive results are higher
    EXPECT_EQ(p.getMode(1)->playCount, 3u);
}

TEST(PlayerProfile, BadIndicesAnswerEmpty)
{
    ProfileTree t;
    PlayerProfile p("Indexer", &t.random);
    EXPECT_EQ(p.getModeName(6), "");
    EXPECT_EQ(p.getModeString2(UINT32_MAX), "");
    EXPECT_EQ(p.getModeTitle(2, 0), "");
    EXPECT_EQ(p.getModeTitle(0, 6), "");
    EXPECT_EQ(p.getModeDescription(2, 0), "");
    EXPECT_EQ(p.getText(2, UiTextId::HudBest), "");
    // The first id past the added texts is out of range.
    EXPECT_EQ(p.getText(0, static_cast<UiTextId>(UiAddedTextTable::kFirst + UiAddedTextTable::kCount)), "");
    EXPECT_EQ(p.getMode(6), nullptr);
    p.recordModeResult(6, 10.0f);  // nothing to record, nothing broken
    EXPECT_EQ(p.getModeName(5), "BadRef");
    EXPECT_EQ(p.getModeString2(5), "BadRef2");
    // Two tables: language 1 reads the second.
    EXPECT_EQ(p.getText(0, UiTextId::ApplyNotice), "en#84");
    EXPECT_EQ(p.getText(1, UiTextId::ApplyNotice), "es#84");
}

TEST(PlayerProfile, UnusableProfileFilesAreSetAsideAndReplaced)
{
    // A good file to damage: saved progress of one finished play.
    std::vector<uint8_t> good;
    {
        ProfileTree t;
        {
            PlayerProfile p("Damaged", &t.random);
            p.recordModeResult(0, 50.0f);
        }
        good = readBytes(t.profileFile("Damaged"));
    }
    // Enough bytes that every offset patched below lies inside the file.
    ASSERT_GT(good.size(), 60u);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Writes v little-endian over the four bytes at offset.
    auto withWord = [&](size_t offset, uint32_t v) {
        std::vector<uint8_t> b = good;
        for (int i = 0; i < 4; ++i)
            b[offset + i] = static_cast<uint8_t>(v >> (8 * i));
        return b;
    };
    // Worked from the layout, one character per four bytes: magic, then the string whose length
    // word sits at 4, ending at 40; the name "Damaged" takes 4 + 7 × 4; four words and three
    // floats follow, putting the mode count at 40 + 4 + 28 + 16 + 12 = 100.
    const size_t markerCount = 4, nameCount = 4 + 4 + 8 * 4, modeCount = nameCount + 4 + 7 * 4 + 4 * 4 + 3 * 4;
    // "other name" puts 'X' where the name's first character lies; "other mode count" gives 5
    // against the table's six modes.
    const std::vector<Case> cases = {
        {"bad magic", withWord(0, 1234)},
        {"huge marker", withWord(markerCount, 0xFFFFFFF0u)},
        {"other name", withWord(nameCount + 4, 'X')},
        {"huge mode count", withWord(modeCount, 0x7FFFFFFFu)},
        {"other mode count", withWord(modeCount, 5)},
        {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(modeCount + 10))},
        {"empty", {}},
    };
    // The offsets point where the test means.
    ASSERT_EQ(withWord(nameCount + 4, 'D'), good);
    ASSERT_EQ(withWord(modeCount, 6), good);
    for (const Case& c : cases) {
        ProfileTree t;
        writeBytes(t.profileFile("Damaged"), c.bytes);
        {
            PlayerProfile p("Damaged", &t.random);
            EXPECT_EQ(p.getMode(0)->playCount, 0u) << c.what;
            EXPECT_EQ(p.getMode(0)->best, 0.0f) << c.what;
        }
        // The damaged bytes are kept unchanged in .bak, while a fresh profile replaces the file.
        EXPECT_EQ(readBytes(t.profileFile("Damaged") + ".bak"), c.bytes) << c.what;
        // The replacement reads back cleanly: nothing is set aside a second time.
        PlayerProfile again("Damaged", &t.random);
        EXPECT_EQ(readBytes(t.profileFile("Damaged") + ".bak"), c.bytes) << c.what;
    }
}

namespace {
// Where the numbers of a profile file named "Damaged" lie (six modes of four words each).
constexpr size_t kCounterAt = 84, kPlayTimeAt = 88, kFreeTimeAt = 92, kChallengeTimeAt = 96, kModesAt = 104;

uint32_t wordAt(const std::vector<uint8_t>& b, size_t at)
{
    // Reads the little-endian word at offset at.
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

// Takes b by value and returns a patched copy, leaving the caller's bytes unchanged.
std::vector<uint8_t> withWordAt(std::vector<uint8_t> b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    return b;
}

uint32_t floatBits(float f)
{
    // The float's bit pattern, for patching a float field as a word.
    uint32_t u = 0;
    std::memcpy(&u, &f, 4);
    return u;
}

// A profile of some play: results in two modes, an hour of play, a few visits.
std::vector<uint8_t> playedProfile()
{
    // A fresh tree per call; the bytes are returned before the tree goes.
    ProfileTree t;
    {
        PlayerProfile p("Damaged", &t.random);
        p.recordModeResult(0, 50.0f);
        p.recordModeResult(0, 120.0f);
        p.recordModeResult(3, 7.0f);
        p.getMode(3)->progress0 = 4;
        p.profileCounter = 12;
        p.playTime = 3600.5f;
        p.freePlayTime = 1800.25f;
        p.challengePlayTime = 900.0f;
    }
    return readBytes(t.profileFile("Damaged"));
}
}  // namespace

// Values the game can never write mark the file as damaged: it is set aside and the profile
// starts afresh. Values it can write load as they stand.
TEST(PlayerProfile, ImpossibleValuesAreDamage)
{
    const std::vector<uint8_t> good = playedProfile();
    ASSERT_EQ(wordAt(good, kCounterAt), 12u);
    ASSERT_EQ(wordAt(good, kPlayTimeAt), floatBits(3600.5f));
    ASSERT_EQ(wordAt(good, kModesAt + 4), 2u);  // mode 0 play count

    const float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        bool possible;
    };
    // The cases bound the counter and the finished plays at 1,000,000, and require times that are
    // finite, not negative and within a limit between 9.4e8 and 4.0e9; a best result may hold any
    // bits.
    const Case cases[] = {
        {"counter past any play", kCounterAt, 4278190092u, false},
        {"counter a million and one", kCounterAt, 1000001u, false},
        {"counter a million", kCounterAt, 1000000u, true},
        {"negative play time", kPlayTimeAt, floatBits(-1.0f), false},
        {"NaN play time", kPlayTimeAt, floatBits(kNaN), false},
        {"infinite play time", kPlayTimeAt, floatBits(kInf), false},
        {"play time of centuries", kPlayTimeAt, floatBits(4.0e9f), false},
        {"no play time", kPlayTimeAt, floatBits(0.0f), true},
        {"thirty years of play", kPlayTimeAt, floatBits(9.4e8f), true},
        {"negative free-play time", kFreeTimeAt, floatBits(-16711680.0f), false},
        {"NaN challenge time", kChallengeTimeAt, floatBits(kNaN), false},
        {"plays started past any play", kModesAt + 3 * 16, 0xFF000004u, false},
        {"plays finished past any play", kModesAt + 4, 1000001u, false},
        {"plays finished a million", kModesAt + 4, 1000000u, true},
        {"any best result", kModesAt + 8, 0xFFFFFFFFu, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = withWordAt(good, c.at, c.value);
        ProfileTree t;
        writeBytes(t.profileFile("Damaged"), bytes);
        testsupport::LogCapture log;
        {
            PlayerProfile p("Damaged", &t.random);
            // A loadable file keeps its counter (the patched value, or 12 otherwise); a rejected
            // one starts afresh at 0.
            EXPECT_EQ(p.profileCounter, c.possible ? (c.at == kCounterAt ? c.value : 12u) : 0u);
            EXPECT_EQ(p.getMode(0)->playCount, c.possible ? wordAt(bytes, kModesAt + 4) : 0u);
        }
        EXPECT_EQ(fs::exists(t.profileFile("Damaged") + ".bak"), !c.possible);
        if (!c.possible) {
            EXPECT_EQ(readBytes(t.profileFile("Damaged") + ".bak"), bytes);
            // Each rejection is logged once.
            EXPECT_EQ(log.count("Profile file unusable"), 1u);
        }
    }
}

// Every single-byte change of a played profile either loads values the game can produce or is
// set aside whole.
TEST(PlayerProfile, FlippedBytesNeverLoadImpossibleValues)
{
    const std::vector<uint8_t> good = playedProfile();
    ASSERT_GT(good.size(), 200u);
    ProfileTree t;
    const std::string file = t.profileFile("Damaged");
    size_t accepted = 0;
    for (size_t at = 0; at < good.size(); ++at) {
        // Each byte is flipped whole, at its top bit and at its low bit.
        for (uint8_t mask : {uint8_t{0xFF}, uint8_t{0x80}, uint8_t{0x01}}) {
            std::vector<uint8_t> bytes = good;
            bytes[at] ^= mask;
            // The old copy is removed so its presence shows whether this load set the file aside.
            fs::remove(file + ".bak");
            writeBytes(file, bytes);
            PlayerProfile p("Damaged", &t.random);
            if (fs::exists(file + ".bak"))
                continue;
            ++accepted;
            SCOPED_TRACE("byte " + std::to_string(at) + " mask " + std::to_string(mask));
            // An accepted file may hold only values within the bounds ImpossibleValuesAreDamage
            // uses.
            EXPECT_LE(p.profileCounter, 1000000u);
            for (float time : {p.playTime, p.freePlayTime, p.challengePlayTime}) {
                EXPECT_GE(time, 0.0f);
                EXPECT_LE(time, 1.0e9f);
            }
            for (uint32_t m = 0; m < p.getModeCount(); ++m) {
                EXPECT_LE(p.getMode(m)->progress0, 1000000u);
                EXPECT_LE(p.getMode(m)->playCount, 1000000u);
            }
        }
    }
    // Some changes are possible values (a best, a low bit of a count) and load.
    EXPECT_GT(accepted, 0u);
}

TEST(PlayerProfile, UnusableModeTableNeverTouchesTheStoredProfile)
{
    const std::vector<uint8_t> table = modeTableBytes({"en"}, fixtureModes());
    auto withWord = [&](size_t offset, uint32_t v) {
        std::vector<uint8_t> b = table;
        for (int i = 0; i < 4; ++i)
            b[offset + i] = static_cast<uint8_t>(v >> (8 * i));
        return b;
    };
    // Mode count offset: 8 bytes of magic and language count, then each text "en#i" as a length
    // word and four bytes per character. For example, "en#0" takes 4 + 16 = 20 bytes and "en#10"
    // takes 24.
    size_t modeCountAt = 8;
    for (uint32_t i = 0; i < kTableTexts; ++i)
        modeCountAt += 4 + 4 * (3 + std::to_string(i).size());
    // Low byte of the count word; 6 confirms the offset.
    ASSERT_EQ(table[modeCountAt], 6u);

    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"bad magic", withWord(0, 42)},
        {"huge language count", withWord(4, 0xFFFFFFFFu)},
        {"huge mode count", withWord(modeCountAt, 0x10000000u)},
        {"truncated", std::vector<uint8_t>(table.begin(), table.end() - 3)},
        {"empty", {}},
    };
    for (const auto& [what, bytes] : cases) {
        ProfileTree t(table);
        {
            // A profile with one result is stored first, so the test can check that it is never
            // touched.
            PlayerProfile p("Keeper", &t.random);
            p.recordModeResult(0, 80.0f);
        }
        const std::vector<uint8_t> stored = readBytes(t.profileFile("Keeper"));
        writeBytes(PlayerProfile::modeTablePath(), bytes);
        {
            PlayerProfile p("Keeper", &t.random);
            // With a rejected table the profile holds no modes or texts, and recording, resetting
            // and saving all do nothing, so the stored file keeps its bytes.
            EXPECT_FALSE(p.tablesLoaded()) << what;
            EXPECT_EQ(p.getModeCount(), 0u) << what;
            EXPECT_EQ(p.getLanguageCount(), 0u) << what;
            EXPECT_EQ(p.getText(0, UiTextId::LanguageName), "") << what;
            p.recordModeResult(0, 10.0f);
            p.resetProgress();
            EXPECT_FALSE(p.save()) << what;
        }
        EXPECT_EQ(readBytes(t.profileFile("Keeper")), stored) << what;
    }
    // A missing table likewise.
    ProfileTree t(table);
    { PlayerProfile p("Keeper", &t.random); }
    const std::vector<uint8_t> stored = readBytes(t.profileFile("Keeper"));
    fs::remove(PlayerProfile::modeTablePath());
    { PlayerProfile p("Keeper", &t.random); }
    EXPECT_EQ(readBytes(t.profileFile("Keeper")), stored);
}

TEST(PlayerProfile, FailedSaveLeavesTheOldFileReadable)
{
    ProfileTree t;
    const std::string file = t.profileFile("Crash");
    {
        PlayerProfile p("Crash", &t.random);
        p.recordModeResult(0, 70.0f);
    }
    {
        // The write stops before the rename: the temporary file cannot become the profile.
        fs::create_directories(file + ".tmp");
        PlayerProfile p("Crash", &t.random);
        p.recordModeResult(0, 90.0f);
        // A folder at the temporary path makes the save fail before the old file could be
        // replaced.
        EXPECT_FALSE(p.save());
    }
    fs::remove_all(file + ".tmp");
    // A half-written temporary file left by a crash is ignored and later replaced.
    testsupport::writeTextFile(file + ".tmp", "garbage");
    PlayerProfile p("Crash", &t.random);
    // The old file still holds the first save: one play, best 70.
    EXPECT_EQ(p.getMode(0)->playCount, 1u);
    EXPECT_EQ(p.getMode(0)->best, 70.0f);
    EXPECT_TRUE(p.save());
    // A successful save leaves no temporary file behind.
    EXPECT_FALSE(fs::exists(file + ".tmp"));
}

TEST(PlayerProfile, MissingSavesFolderIsCreated)
{
    ProfileTree t;
    // The Saves folder lies two levels above the working folder; the first profile written must
    // create it again.
    fs::remove_all("../../Saves");
    PlayerProfile p("Fresh", &t.random);
    EXPECT_TRUE(fs::exists(t.profileFile("Fresh")));
}

TEST(PlayerProfile, NamesThatAreNotPlainWordsAreRefused)
{
    // Refused are the empty name, path separators, dots, a space, a dash, a colon, some bytes
    // above 127, lengths of 17 and 200, and an inner NUL. 16 bytes is the longest length accepted,
    // and other bytes above 127 are accepted.
    const std::string refused[] = {"",  "/",     "..",     "../x",   "a/b",  "a\\b", "a.b", "a b",
                                   "-", "a\xD7", "a\xF7",  "\x80",   "a:b",  std::string(200, 'a'),
                                   std::string(17, 'a'), std::string("a\0b", 3)};
    for (const std::string& name : refused)
        EXPECT_FALSE(PlayerProfile::isValidName(name)) << platform::cp1252ToUtf8(name);
    const std::string accepted[] = {"a", "Pilot_1", "\xC9lodie", "Se\xF1or", "\x8Akoda\xFF", std::string(16, 'z')};
    for (const std::string& name : accepted)
        EXPECT_TRUE(PlayerProfile::isValidName(name)) << platform::cp1252ToUtf8(name);

    // A refused name reads and writes no file at all.
    ProfileTree t;
    for (const char* name : {"../Escape", "", "a/b"}) {
        PlayerProfile p(name, &t.random);
        p.recordModeResult(0, 5.0f);
        EXPECT_FALSE(p.save());
    }
    // Saves stays empty, and "../Escape" wrote nothing outside it either.
    EXPECT_TRUE(fs::is_empty("../../Saves"));
    EXPECT_FALSE(fs::exists("../../Escape_Game.ZVP"));

    // An accented name is stored under its UTF-8 file name.
    { PlayerProfile p("\xC9lodie", &t.random); }
    // The file name is the profile name in UTF-8 followed by "_Game.ZVP", in the Saves folder.
    EXPECT_TRUE(fs::exists(u8"../../Saves/Élodie_Game.ZVP"));
}

TEST(PlayerProfile, ATableChangeAndItsRevertKeepEverySetAsideCopy)
{
    const std::vector<FixtureMode> modes = fixtureModes();
    const std::vector<uint8_t> original = modeTableBytes({"en", "es"}, modes);
    // The same table without its last mode, so a six-mode profile no longer fits.
    const std::vector<uint8_t> oneFewer =
        modeTableBytes({"en", "es"}, std::vector<FixtureMode>(modes.begin(), modes.end() - 1));
    ProfileTree t(original);
    const std::string file = t.profileFile("Pilot");
    {
        PlayerProfile p("Pilot", &t.random);
        p.recordModeResult(0, 70.0f);
    }
    const std::vector<uint8_t> players = readBytes(file);

    // One mode fewer: the player's profile is set aside and a fresh one written.
    writeBytes(PlayerProfile::modeTablePath(), oneFewer);
    { PlayerProfile p("Pilot", &t.random); }
    const std::vector<uint8_t> fresh = readBytes(file);
    EXPECT_EQ(readBytes(file + ".bak"), players);
    // Back on the original table: the fresh one goes aside too, beside the player's.
    writeBytes(PlayerProfile::modeTablePath(), original);
    {
        // The fresh five-mode file does not fit six modes either, so it too is set aside.
        PlayerProfile p("Pilot", &t.random);
        EXPECT_EQ(p.getMode(0)->playCount, 0u);
    }
    EXPECT_EQ(readBytes(file + ".bak"), players);
    // The second copy set aside goes to .bak2, so the player's .bak is never overwritten.
    EXPECT_EQ(readBytes(file + ".bak2"), fresh);
    EXPECT_FALSE(fs::exists(file + ".bak3"));

    // The player's own copy, put back, reads as it was.
    fs::rename(file + ".bak", file);
    PlayerProfile back("Pilot", &t.random);
    EXPECT_EQ(back.getMode(0)->playCount, 1u);
    EXPECT_EQ(back.getMode(0)->best, 70.0f);
}

}  // namespace player_profile
