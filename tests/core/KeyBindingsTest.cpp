/*
 * Tests KeyBindings, which loads and saves the action table as ctrlConfig.ini in the folder of the
 * ConfigManager's config.ini. The fixture builds a temporary tree, the settings and a
 * ConfigManager pointing into its working folder; loadText writes a file there and loads it into a
 * fresh table. The tests cover the fallback to the shipped bindings for missing, oversized,
 * unusable or bindless files, the exact text save writes, how keys and values are parsed, failed
 * reads and writes, and the shipped defaults themselves.
 */
#include "core/ConfigManager.h"
#include "core/GameSettings.h"
#include "core/KeyBindings.h"
#include "core/ShippedDefaults.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

namespace key_bindings {

using testsupport::readTextFile;
using testsupport::TempGameTree;
using testsupport::writeTextFile;
namespace fs = std::filesystem;

namespace {
// Members initialise in declaration order: the tree's folder exists before the paths use it, and
// settings exists before config takes its address.
struct KeyBindingsFixture : ::testing::Test {
    TempGameTree tree{{"Bin/Game/config.ini"}};
    GameSettings settings;
    ConfigManager config{&settings, tree.workDir() + "/config.ini"};
    std::string path = tree.workDir() + "/ctrlConfig.ini";

    // Expects load to report true, meaning the bindings came from the file, and returns the table
    // by value for comparison.
    KeyBindings loadText(const std::string& text)
    {
        writeTextFile(path, text);
        KeyBindings k;
        EXPECT_TRUE(KeyBindings::load(&config, &k));
        return k;
    }
};

// The text save writes for a table left at its defaults: the section line, then a Main and an Alt
// key for each of fourteen actions, all 0, with yawLeft spelled in lower case as the loader's key.
const char* const kDefaultFile =
    "[MainControls]\n"
    "AccelMain = 0\nAccelAlt = 0\nBrakeMain = 0\nBrakeAlt = 0\n"
    "RollRightMain = 0\nRollRightAlt = 0\nRollLeftMain = 0\nRollLeftAlt = 0\n"
    "PitchUpMain = 0\nPitchUpAlt = 0\nPitchDownMain = 0\nPitchDownAlt = 0\n"
    "YawRightMain = 0\nYawRightAlt = 0\nyawLeftMain = 0\nyawLeftAlt = 0\n"
    "BoresightMain = 0\nBoresightAlt = 0\nChangeLockMain = 0\nChangeLockAlt = 0\n"
    "RadarMain = 0\nRadarAlt = 0\nFireGunMain = 0\nFireGunAlt = 0\n"
    "FireSelectedweaponMain = 0\nFireSelectedweaponAlt = 0\nChangeweaponMain = 0\nChangeweaponAlt = 0\n";
}  // namespace

TEST_F(KeyBindingsFixture, MissingOrUnusableFileGivesTheShippedBindings)
{
    // The shipped text, loaded through the same code, gives the values every fallback must match.
    const KeyBindings shipped = loadText(shippedCtrlConfigIni());

    struct Case {
        const char* what;
        std::function<void()> make;
        bool fromFile;
    };
    const Case cases[] = {
        {"missing", [] {}, true},
        {"a folder", [&] { fs::create_directory(path); }, false},
        // Sparse, its start a usable section: refused on its size, never read.
        {"100 MB",
         [&] {
             writeTextFile(path, "[MainControls]\nRadarMain = 99\n");
             // resize_file pads the file with zero bytes up to 100 MB.
             fs::resize_file(path, 100u << 20);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(path);
        c.make();
        KeyBindings k;
        k.entry(KeyAction::Radar).mainCode = 99;  // loading replaces what was there
        // A missing file gets the shipped text written and load reports true; a folder or an
        // oversized file is left alone and load reports false, yet the shipped bindings serve
        // either way.
        EXPECT_EQ(KeyBindings::load(&config, &k), c.fromFile);
        for (int i = 0; i < KeyBindings::kActionCount; ++i) {
            EXPECT_EQ(k.entry(i).mainCode, shipped.entry(i).mainCode) << i;
            EXPECT_EQ(k.entry(i).altCode, shipped.entry(i).altCode) << i;
        }
        if (c.fromFile) {
            EXPECT_EQ(readTextFile(path), shippedCtrlConfigIni());
        } else {
            EXPECT_TRUE(fs::is_directory(path) || fs::file_size(path) == 100u << 20);  // left as it was
        }
    }
    fs::remove_all(path);
}

// A file that binds no action would leave the player without controls: the shipped keys serve,
// with one warning, and the file stays as it was. One binding keeps the file's rule.
TEST_F(KeyBindingsFixture, FileThatBindsNothingGivesTheShippedBindingsAndStaysAsItIs)
{
    const KeyBindings shipped = loadText(shippedCtrlConfigIni());
    // The bytes include a NUL; the string below is built with an explicit length so the bytes
    // after it are kept.
    static const char kJunk[] = "\x01\xff garbage ==\n[[[\n\0\x7f";
    struct Case {
        const char* what;
        std::string text;
        bool shippedServe;
    };
    // Section and key names match only in their exact case, so lower-case spellings or another
    // section bind nothing, just like a file whose every code is 0.
    const Case cases[] = {
        {"empty", "", true},
        {"junk", std::string(kJunk, sizeof kJunk - 1), true},
        {"lower-case section", "[maincontrols]\nFireGunMain = 57\n", true},
        {"lower-case keys", "[MainControls]\nfiregunmain = 57\naccelmain = 17\n", true},
        {"unknown section", "[Controls]\nFireGunMain = 57\nAccelMain = 17\n", true},
        {"every key 0", kDefaultFile, true},
        {"one valid binding", "[MainControls]\nFireGunMain = 57\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeTextFile(path, c.text);
        testsupport::LogCapture log;
        KeyBindings k;
        // Load reports false when the shipped bindings serve and true when the file binds at least
        // one action.
        EXPECT_EQ(KeyBindings::load(&config, &k), !c.shippedServe);
        for (int i = 0; i < KeyBindings::kActionCount; ++i) {
            const bool onlyFireGun = i == static_cast<int>(KeyAction::FireGun);
            // With one binding the file's own rule holds: each action it does not name stays 0,
            // main and alternate alike.
            const int main = c.shippedServe ? shipped.entry(i).mainCode : (onlyFireGun ? 57 : 0);
            const int alt = c.shippedServe ? shipped.entry(i).altCode : 0;
            EXPECT_EQ(k.entry(i).mainCode, main) << i;
            EXPECT_EQ(k.entry(i).altCode, alt) << i;
        }
        EXPECT_EQ(log.count("binds no key to any action"), c.shippedServe ? 1u : 0u);
        // In every case the file is left exactly as written.
        EXPECT_EQ(readTextFile(path), c.text);
    }
}

TEST_F(KeyBindingsFixture, DefaultTableIsSavedAsTheTwentyNineLines)
{
    KeyBindings k;
    // A default-constructed table has every code at 0, so save writes kDefaultFile exactly, key
    // order included.
    ASSERT_TRUE(KeyBindings::save(&config, &k));
    EXPECT_EQ(readTextFile(path), kDefaultFile);
}

TEST_F(KeyBindingsFixture, SavedCodesReadBack)
{
    KeyBindings written;
    for (int i = 0; i < KeyBindings::kActionCount; ++i) {
        // Codes 2 + i and 200 + i differ for every action and slot, so a read that swapped slots
        // or actions would fail.
        written.entry(i).mainCode = 2 + i;
        written.entry(i).altCode = 200 + i;
    }
    ASSERT_TRUE(KeyBindings::save(&config, &written));
    KeyBindings read;
    ASSERT_TRUE(KeyBindings::load(&config, &read));
    for (int i = 0; i < KeyBindings::kActionCount; ++i) {
        EXPECT_EQ(read.entry(i).mainCode, 2 + i) << i;
        EXPECT_EQ(read.entry(i).altCode, 200 + i) << i;
    }
}

TEST_F(KeyBindingsFixture, ValuesAreReadByExactKeyQuotedAndRangeChecked)
{
    // Each line tests one parse rule: 255 loads while 256 and -3 leave the code at 0, a quoted
    // number is read, and a letter is no code.
    const KeyBindings k = loadText(
        "[MainControls]\n"
        "FireGunMain = 57\n"
        "FireGunAlt = \"29\"\n"
        "YawLeftMain = 30\n"         // capital Y: not the key of yawLeft
        "RadarMain = 256\n"          // beyond any keyboard code
        "RadarAlt = -3\n"
        "BoresightMain = 255\n"
        "BrakeMain = S\n"
        "[Other]\nAccelMain = 17\n");  // wrong section
    EXPECT_EQ(k.entry(KeyAction::FireGun).mainCode, 57);
    EXPECT_EQ(k.entry(KeyAction::FireGun).altCode, 29);
    EXPECT_EQ(k.entry(KeyAction::yawLeft).mainCode, 0);
    EXPECT_EQ(k.entry(KeyAction::Radar).mainCode, 0);
    EXPECT_EQ(k.entry(KeyAction::Radar).altCode, 0);
    EXPECT_EQ(k.entry(KeyAction::Boresight).mainCode, 255);
    EXPECT_EQ(k.entry(KeyAction::Brake).mainCode, 0);
    EXPECT_EQ(k.entry(KeyAction::Accel).mainCode, 0);
}

TEST_F(KeyBindingsFixture, UnreadableAndUnwritableFiles)
{
    // A folder that does not exist: the file can be neither read nor created, so the shipped
    // bindings serve from memory.
    const KeyBindings shipped = loadText(shippedCtrlConfigIni());
    GameSettings s;
    // The config lies under folders that do not exist; load must neither read there nor create
    // them.
    ConfigManager nowhere(&s, tree.path("no/such/folder/config.ini"));
    KeyBindings k;
    k.entry(KeyAction::Radar).mainCode = 99;
    EXPECT_FALSE(KeyBindings::load(&nowhere, &k));
    EXPECT_EQ(k.entry(KeyAction::Radar).mainCode, shipped.entry(KeyAction::Radar).mainCode);
    EXPECT_FALSE(fs::exists(tree.path("no")));
    // A null table is refused.
    EXPECT_FALSE(KeyBindings::load(&config, nullptr));

    // Saving: nothing without bindings; a failed write keeps the old file whole.
    const std::string old = "[MainControls]\nFireGunMain = 57\n";
    writeTextFile(path, old);
    EXPECT_FALSE(KeyBindings::save(&config, nullptr));
    EXPECT_EQ(readTextFile(path), old);
    // A folder in the way of the temporary file makes the write fail before the old file could be
    // replaced.
    fs::create_directory(path + ".tmp");
    EXPECT_FALSE(KeyBindings::save(&config, &k));
    EXPECT_EQ(readTextFile(path), old);
    fs::remove(path + ".tmp");
    {
        // Writes fail while FullDisk is in scope; the old file must survive that too.
        testsupport::FullDisk full;
        EXPECT_FALSE(KeyBindings::save(&config, &k));
    }
    EXPECT_EQ(readTextFile(path), old);
}

TEST(ShippedKeyBindings, BindEveryActionToDistinctRealKeys)
{
    // The shipped file itself, not the build's copy (which a player may have changed).
    TempGameTree tree{{"Bin/Game/plugins.cfg"}};
    // This tree has no ctrlConfig.ini, so the repository's default file is copied in for load to
    // read.
    writeTextFile(tree.workDir() + "/ctrlConfig.ini", readTextFile(testsupport::repoDataDir() + "/defaults/ctrlConfig.ini"));
    GameSettings s;
    ConfigManager config(&s, tree.workDir() + "/config.ini");
    KeyBindings k;
    ASSERT_TRUE(KeyBindings::load(&config, &k));
    std::set<int> used;
    for (int i = 0; i < KeyBindings::kActionCount; ++i) {
        const KeyBindingEntry& e = k.entry(i);
        // Every action needs a main key from 1 to 237; an alternate may be 0, meaning unbound.
        EXPECT_GE(e.mainCode, 1) << e.name;
        EXPECT_LE(e.mainCode, 237) << e.name;
        // Nonzero codes must be distinct across all main and alternate slots, so no key triggers
        // two actions.
        for (int code : {e.mainCode, e.altCode}) {
            if (code != 0) {
                EXPECT_TRUE(used.insert(code).second) << e.name << " reuses key " << code;
            }
        }
    }
}

}  // namespace key_bindings
