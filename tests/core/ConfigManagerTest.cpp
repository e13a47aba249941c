/*
 * Tests ConfigManager, which reads config.ini into a GameSettings and writes it back, and the
 * helpers that pick a window size from those settings. Each fixture test gets its own temporary
 * game tree, and `path` is the config.ini in its work directory. The tests cover the written
 * layout and round trip, the parsing rules, the fallback to the shipped defaults when the file is
 * unusable, and how render options are normalised on write. They also check that a write goes
 * through a ".tmp" file and leaves the old file in place when it fails, and how a window size is
 * checked against the offered video modes.
 */
#include "core/ConfigManager.h"
#include "core/GameSettings.h"
#include "core/ShippedDefaults.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace config_manager {

using testsupport::readTextFile;
using testsupport::TempGameTree;
using testsupport::writeTextFile;
namespace fs = std::filesystem;

namespace {
// Members are initialised in declaration order, so `tree` already exists when `path` asks it for
// its work directory; swapping the two members would read an unbuilt tree.
struct ConfigFixture : ::testing::Test {
    TempGameTree tree{{"Bin/Game/config.ini"}};
    std::string path = tree.workDir() + "/config.ini";

    // Each call overwrites the file and parses it into fresh settings, so several readBack calls
    // in one test do not affect one another.
    GameSettings readBack(const std::string& text)
    {
        writeTextFile(path, text);
        GameSettings s;
        // The temporary ConfigManager holds only a pointer to `s`, which outlives the call because
        // it is returned afterwards.
        ConfigManager(&s, path).readConfigIni();
        return s;
    }
};

// The quality values 3, 1, 4, 2, 5 and 6 are all different, so a key written or read under the
// wrong name shows up as a mismatch in the round trip.
GameSettings unusualSettings()
{
    GameSettings s;
    s.renderOptions["FSAA"] = "4";
    s.renderOptions["vsync"] = "true";
    s.renderOptions["colourDepth"] = "32";
    s.width = 1280;
    s.height = 720;
    s.fullscreen = false;
    s.GraficQuality = 3;
    s.ModelQuality = 1;
    s.TextureQuality = 4;
    s.WorldQuality = 2;
    s.EffectsQuality = 5;
    s.EffectsNumber = 6;
    s.Language = 2;
    s.SFXVolume = 90;
    s.VoiceVolume = -1;  // goes out as unsigned decimal and must still come back
    s.MusicVolume = 35;
    s.EnvironmentVolume = 0;
    // A host with a colon and port must come back unchanged, with nothing split at the colon.
    s.ScoreServer = "127.0.0.1:8080";
    return s;
}

// A settings file of `bytes` whose start is a usable section: only its size makes it unusable.
void sparseFile(const std::string& path, uintmax_t bytes)
{
    // resize_file pads the file with zero bytes after this text, so the first section stays valid
    // and only the total size can get the file rejected.
    writeTextFile(path, "[renderer]\nwidth = 640\n");
    fs::resize_file(path, bytes);
}

// Compares every field that config.ini carries, one by one, so a failure names the field that
// differs.
void expectSameSettings(const GameSettings& a, const GameSettings& b)
{
    EXPECT_EQ(a.renderOptions, b.renderOptions);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.fullscreen, b.fullscreen);
    EXPECT_EQ(a.GraficQuality, b.GraficQuality);
    EXPECT_EQ(a.ModelQuality, b.ModelQuality);
    EXPECT_EQ(a.TextureQuality, b.TextureQuality);
    EXPECT_EQ(a.WorldQuality, b.WorldQuality);
    EXPECT_EQ(a.EffectsQuality, b.EffectsQuality);
    EXPECT_EQ(a.EffectsNumber, b.EffectsNumber);
    EXPECT_EQ(a.Language, b.Language);
    EXPECT_EQ(a.SFXVolume, b.SFXVolume);
    EXPECT_EQ(a.VoiceVolume, b.VoiceVolume);
    EXPECT_EQ(a.MusicVolume, b.MusicVolume);
    EXPECT_EQ(a.EnvironmentVolume, b.EnvironmentVolume);
    EXPECT_EQ(a.ScoreServer, b.ScoreServer);
}
}  // namespace

TEST_F(ConfigFixture, WrittenFileHasTheLayoutAndReadsBackToTheSameValues)
{
    GameSettings written = unusualSettings();
    ASSERT_TRUE(ConfigManager(&written, path).writeConfigIni());
    // -1 held in 32 bits prints as 2^32 - 1 = 4294967295. Sections are separated by one blank
    // line, and no blank line follows the last one.
    EXPECT_EQ(readTextFile(path),
              "[renderer]\nwidth = 1280\nheight = 720\nFSAA = 4\ncolourDepth = 32\nvsync = true\n"
              "fullscreen = false\n\n[Display]\nGraficQuality = 3\nModelQuality = 1\nTextureQuality = 4\n"
              "WorldQuality = 2\nEffectsQuality = 5\nEffectsNumber = 6\nLanguage = 2\n\n[Sound]\n"
              "SFXVolume = 90\nVoiceVolume = 4294967295\nMusicVolume = 35\nEnvironmentVolume = 0\n\n"
              "[Network]\nScoreServer = 127.0.0.1:8080\n");
    // A successful write leaves no temporary file next to config.ini.
    EXPECT_FALSE(fs::exists(path + ".tmp"));

    // Reading into fresh settings must give back every field, including VoiceVolume wrapping back
    // to -1.
    GameSettings read;
    ConfigManager(&read, path).readConfigIni();
    expectSameSettings(read, written);
}

TEST_F(ConfigFixture, AbsentKeysReadAsZeroFalseOrEmptyAndOtherKeysAreIgnored)
{
    // MasterVolume is not a known key and must be skipped without disturbing SFXVolume in the same
    // section.
    const GameSettings s = readBack("[renderer]\nheight = 768\n\n[Sound]\nMasterVolume = 55\nSFXVolume = 40\n");
    EXPECT_EQ(s.width, 0u);
    EXPECT_EQ(s.height, 768u);
    EXPECT_FALSE(s.fullscreen);
    EXPECT_EQ(s.Language, 0u);
    EXPECT_EQ(s.TextureQuality, 0);
    EXPECT_EQ(s.SFXVolume, 40);
    EXPECT_EQ(s.MusicVolume, 0);
    // After a read, all three render options are present, with empty values when the file does not
    // give them.
    const Ogre::NameValuePairList empty{{"FSAA", ""}, {"vsync", ""}, {"colourDepth", ""}};
    EXPECT_EQ(s.renderOptions, empty);
}

TEST_F(ConfigFixture, ScoreServerIsReadAsWrittenAndEmptyMeansOff)
{
    EXPECT_EQ(readBack("[Network]\nScoreServer = scores.example.org:8080\n").ScoreServer, "scores.example.org:8080");
    // The quotes are removed from the value, and "=" needs no spaces around it.
    EXPECT_EQ(readBack("[Network]\nScoreServer=\"10.0.0.2\"\n").ScoreServer, "10.0.0.2");
    EXPECT_EQ(readBack("[Network]\nScoreServer =\n").ScoreServer, "");
    // A ScoreServer key under [Sound] is not the network setting.
    EXPECT_EQ(readBack("[Sound]\nScoreServer = h\n").ScoreServer, "");

    // The shipped file has no server, and an empty one is written back as it was.
    GameSettings shipped;
    writeTextFile(path, shippedConfigIni());
    ConfigManager(&shipped, path).readConfigIni();
    EXPECT_EQ(shipped.ScoreServer, "");
    ASSERT_TRUE(ConfigManager(&shipped, path).writeConfigIni());
    // An empty value is written as "ScoreServer =" with nothing after the equals sign.
    EXPECT_NE(readTextFile(path).find("\n[Network]\nScoreServer =\n"), std::string::npos);
}

TEST_F(ConfigFixture, KeysCountOnlyInTheirOwnSection)
{
    // Section headers switch sections even with no blank line between them, and each key is
    // ignored outside its own section.
    const GameSettings s = readBack("[Display]\nwidth = 1024\n[renderer]\nLanguage = 3\n");
    EXPECT_EQ(s.width, 0u);
    EXPECT_EQ(s.Language, 0u);
}

TEST_F(ConfigFixture, QuotedValuesAreStrippedBeforeParsing)
{
    const GameSettings s = readBack(
        "[renderer]\nwidth = \"1024\"\nheight=\"768\"\nFSAA = \"4\"\nvsync = \"true\"\nfullscreen = \"true\"\n"
        "[Display]\nLanguage = \"2\"\n[Sound]\nMusicVolume = \"-3\"\n");
    EXPECT_EQ(s.width, 1024u);
    EXPECT_EQ(s.height, 768u);
    EXPECT_EQ(s.renderOptions.at("FSAA"), "4");
    EXPECT_EQ(s.renderOptions.at("vsync"), "true");
    EXPECT_TRUE(s.fullscreen);
    EXPECT_EQ(s.Language, 2u);
    EXPECT_EQ(s.MusicVolume, -3);
}

TEST_F(ConfigFixture, UnparsableValuesReadAsZeroOrFalse)
{
    // Text that does not convert, including "x2" with its leading letter, gives 0 or false.
    const GameSettings s = readBack("[renderer]\nwidth = wide\nfullscreen = maybe\n[Display]\nModelQuality = x2\n");
    EXPECT_EQ(s.width, 0u);
    EXPECT_FALSE(s.fullscreen);
    EXPECT_EQ(s.ModelQuality, 0);
}

TEST(ShippedDefaults, AreTheDataFilesAsTheyStand)
{
    // The defaults built into the program must equal the repository's data files byte for byte, so
    // a change to one needs the same change to the other.
    EXPECT_EQ(shippedConfigIni(), readTextFile(testsupport::repoDataDir() + "/defaults/config.ini"));
    EXPECT_EQ(shippedCtrlConfigIni(), readTextFile(testsupport::repoDataDir() + "/defaults/ctrlConfig.ini"));
}

TEST_F(ConfigFixture, UnusableFileGivesTheShippedSettingsAndOneLogLine)
{
    GameSettings shipped;
    writeTextFile(path, shippedConfigIni());
    ConfigManager(&shipped, path).readConfigIni();
    ASSERT_EQ(shipped.Language, 0u);  // the first language, not the constructor's 1
    // A positive volume makes sure the reference is not all zeros, which would let zeroed settings
    // pass the comparison below.
    ASSERT_GT(shipped.MusicVolume, 0);

    // `make` builds the unusable file, `logged` must appear in exactly one log line, and `lines`
    // is the total number of lines logged: two when the default file cannot be written either.
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* logged;
        bool writesShipped;
        size_t lines = 1;
    };
    // The oversize text case is 23 bytes of section plus 1 << 20 newlines, 1048599 bytes in all,
    // just over the limit.
    const Case cases[] = {
        {"missing", [](const std::string&) {}, "missing: wrote the default settings", true},
        {"a folder", [](const std::string& p) { fs::create_directory(p); }, "not a readable file", false},
        {"a pipe", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "not a readable file",
         false},
        // The disk refuses the new file: the settings still come from memory, not the disk.
        {"missing and unwritable",
         [](const std::string& p) { fs::create_directory(p + ".tmp"); }, "Could not write", false, 2},
        {"past 1 MB",
         [](const std::string& p) { writeTextFile(p, "[renderer]\nwidth = 640\n" + std::string(1 << 20, '\n')); },
         "is larger than 1 MB", false},
        // Sparse: refused on its size alone; a reader that took the whole file first could not.
        {"100 MB", [](const std::string& p) { sparseFile(p, 100ull << 20); }, "is larger than 1 MB", false},
        {"64 GB", [](const std::string& p) { sparseFile(p, 64ull << 30); }, "is larger than 1 MB", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both paths are cleared so that no folder, pipe or ".tmp" directory from the previous
        // case remains.
        fs::remove_all(path);
        fs::remove_all(path + ".tmp");
        c.make(path);
        // The capture starts after `make`, so it counts only the lines readConfigIni logs.
        testsupport::LogCapture log;
        GameSettings s;
        s.width = 1;  // every value is replaced
        ConfigManager(&s, path).readConfigIni();
        expectSameSettings(s, shipped);
        EXPECT_EQ(log.lines().size(), c.lines);
        EXPECT_EQ(log.count(c.logged), 1u);
        // Only a missing file, for which the default text was written, gets the shipped text on
        // disk.
        if (c.writesShipped) {
            EXPECT_EQ(readTextFile(path), shippedConfigIni());
        } else if (fs::is_regular_file(path)) {
            // Only the oversized cases leave a regular file; the folder and the pipe are not
            // regular files, and the unwritable case leaves nothing at `path`.
            EXPECT_GT(fs::file_size(path), 1u << 20);  // the player's own file is left alone
        }
    }
    fs::remove_all(path + ".tmp");
}

TEST_F(ConfigFixture, RenderOptionsAreNormalisedWhenWritten)
{
    struct Case {
        const char* fsaa;
        const char* depth;
        const char* vsync;
        const char* expected;
    };
    const Case cases[] = {
        {"3", "24", "yes", "FSAA = 0\ncolourDepth = 32\nvsync = true\n"},
        {"8", "16", "false", "FSAA = 8\ncolourDepth = 16\nvsync = false\n"},
        {"6", "8", "on", "FSAA = 6\ncolourDepth = 16\nvsync = true\n"},
        {"16", "17", "nope", "FSAA = 0\ncolourDepth = 32\nvsync = false\n"},
        {"", "", "", "FSAA = 0\ncolourDepth = 16\nvsync = false\n"},
    };
    for (const Case& c : cases) {
        GameSettings s;
        s.renderOptions = {{"FSAA", c.fsaa}, {"colourDepth", c.depth}, {"vsync", c.vsync}};
        ASSERT_TRUE(ConfigManager(&s, path).writeConfigIni());
        // Matching a single substring also checks that the three options are written next to each
        // other in this order.
        EXPECT_NE(readTextFile(path).find(c.expected), std::string::npos) << c.fsaa << " " << c.depth << " " << c.vsync;
    }

    // A map that lacks an option gets it back empty, as after reading a file without it.
    GameSettings s;
    // Writing also changes the map in memory, adding the missing options with empty values.
    s.renderOptions.clear();
    ASSERT_TRUE(ConfigManager(&s, path).writeConfigIni());
    // The size is checked before `operator[]`, which would itself add "vsync" if it were missing.
    EXPECT_EQ(s.renderOptions.size(), 3u);
    EXPECT_EQ(s.renderOptions["vsync"], "");
}

TEST_F(ConfigFixture, FailedWriteKeepsTheOldFile)
{
    const std::string old = "[renderer]\nwidth = 1024\nheight = 768\n";
    writeTextFile(path, old);
    GameSettings s = unusualSettings();

    // No settings: nothing is written.
    EXPECT_FALSE(ConfigManager(nullptr, path).writeConfigIni());
    EXPECT_EQ(readTextFile(path), old);

    // The temporary file cannot be created (as in a read-only folder).
    fs::create_directory(path + ".tmp");
    EXPECT_FALSE(ConfigManager(&s, path).writeConfigIni());
    EXPECT_EQ(readTextFile(path), old);
    // Removing that directory lets the next step get as far as writing.
    fs::remove(path + ".tmp");

    // The disk fills up while writing.
    {
        // The braces end `full` before the file is read back below.
        testsupport::FullDisk full;
        EXPECT_FALSE(ConfigManager(&s, path).writeConfigIni());
    }
    EXPECT_EQ(readTextFile(path), old);
}

// From the text of config.ini to the size the window opens at, on a display that offers 1280 x
// 1024 at most, on a small one, and with no list of modes.
TEST_F(ConfigFixture, WindowSizeTheDisplayCannotShowGivesTheDefaultWithOneMessage)
{
    // The largest mode here is 1280 x 1024. The fallback is 800 x 600, or the largest offered mode
    // when the display cannot show 800 x 600, as in the small list.
    const std::vector<WindowSize> desktop{{800, 600}, {1024, 768}, {1280, 1024}};
    const std::vector<WindowSize> small{{640, 480}, {512, 384}};
    const std::vector<WindowSize> none;
    struct Case {
        const char* width;
        const char* height;
        const std::vector<WindowSize>* offered;
        WindowSize expected;
        const char* refused;  // what the message names; "" no refusal
    };
    const Case cases[] = {
        {"1024", "768", &desktop, {1024, 768}, ""},
        {"1280", "1024", &desktop, {1280, 1024}, ""},
        {"\"1024\"", "600", &desktop, {1024, 600}, ""},
        {"800", "99999999999", &desktop, {800, 600}, "height = 99999999999"},
        {"99999999999", "600", &desktop, {800, 600}, "width = 99999999999"},
        {"800", "4294967896", &desktop, {800, 600}, "height = 4294967896"},  // 600 once wrapped
        {"99999999999999999999999", "600", &desktop, {800, 600}, "width = 99999999999999999999999"},
        {"-800", "600", &desktop, {800, 600}, "width = -800"},
        {"1024", "-1", &desktop, {800, 600}, "height = -1"},
        {"1600", "1200", &desktop, {800, 600}, "width = 1600 and height = 1200"},
        {"1024", "2000", &desktop, {800, 600}, "height = 2000"},
        {"0", "600", &desktop, {800, 600}, "width = 0"},
        {"wide", "600", &desktop, {800, 600}, "width = wide"},
        {"8192", "8192", &none, {8192, 8192}, ""},
        {"8193", "600", &none, {800, 600}, "width = 8193"},
        {"1024", "768", &small, {640, 480}, "width = 1024 and height = 768"},
        {"-1", "480", &small, {640, 480}, "width = -1"},
        {"640", "480", &small, {640, 480}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " x " + c.height);
        const GameSettings s =
            readBack(std::string("[renderer]\nwidth = ") + c.width + "\nheight = " + c.height + "\n");
        // The returned message is empty unless a value was refused or raised.
        const WindowSizeChoice choice = chooseWindowSize(s, *c.offered);
        EXPECT_EQ(choice.size.width, c.expected.width);
        EXPECT_EQ(choice.size.height, c.expected.height);
        // Dereferencing `refused` tests whether the string is non-empty.
        if (*c.refused) {
            EXPECT_NE(choice.message.find(std::string(c.refused) + " refused"), std::string::npos)
                << choice.message;
            EXPECT_NE(choice.message.find("opens at " + std::to_string(c.expected.width) + " x " +
                                          std::to_string(c.expected.height)),
                      std::string::npos)
                << choice.message;
        } else {
            EXPECT_EQ(choice.message, "");
        }
    }

    // A window smaller than the screens need opens at the smallest in which they all fit, and
    // says so in one line; a display that cannot show that much gets its largest mode.
    struct Small {
        uint32_t width, height;
        const std::vector<WindowSize>* offered;
        WindowSize expected;
    };
    // Each dimension is raised on its own to at least 800 x 600: 799 x 1024 becomes 800 x 1024,
    // and 1024 x 599 becomes 1024 x 600. On the small display the result is 640 x 480, and with no
    // modes it is 800 x 600.
    const Small smalls[] = {
        {1, 600, &desktop, {800, 600}},     {320, 320, &desktop, {800, 600}}, {799, 1024, &desktop, {800, 1024}},
        {1024, 599, &desktop, {1024, 600}}, {320, 320, &small, {640, 480}},   {320, 320, &none, {800, 600}},
    };
    for (const Small& c : smalls) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        GameSettings tiny;
        tiny.width = c.width;
        tiny.height = c.height;
        const WindowSizeChoice raised = chooseWindowSize(tiny, *c.offered);
        EXPECT_EQ(raised.size.width, c.expected.width);
        EXPECT_EQ(raised.size.height, c.expected.height);
        const std::string opens =
            "opens at " + std::to_string(c.expected.width) + " x " + std::to_string(c.expected.height);
        EXPECT_NE(raised.message.find(opens), std::string::npos) << raised.message;
        // The message is a single line.
        EXPECT_EQ(raised.message.find('\n'), std::string::npos);
    }
}

TEST(WindowSize, OfferedModesAreReadFromTheVideoModeOption)
{
    Ogre::ConfigOptionMap options;
    // An option map without "Video Mode" gives no sizes.
    EXPECT_TRUE(offeredWindowSizes(options).empty());
    Ogre::ConfigOption mode;
    mode.name = "Video Mode";
    mode.immutable = false;
    // Text after "W x H" is ignored, while "nonsense" and a zero width are dropped, leaving two
    // modes in their listed order.
    mode.possibleValues = {"800 x 600", "1280 x 1024 @ 32-bit colour", "nonsense", "0 x 600"};
    options["Video Mode"] = mode;
    const std::vector<WindowSize> modes = offeredWindowSizes(options);
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0].width, 800u);
    EXPECT_EQ(modes[0].height, 600u);
    EXPECT_EQ(modes[1].width, 1280u);
    EXPECT_EQ(modes[1].height, 1024u);
}

TEST(ConfigManagerPaths, KeyBindingsLieBesideTheConfigFile)
{
    GameSettings s;
    // With only the settings given, the key bindings file name has no directory. With a config
    // path, it sits in that path's directory.
    EXPECT_EQ(ConfigManager(&s).keyBindingsPath(), "ctrlConfig.ini");
    EXPECT_EQ(ConfigManager(&s, "/tmp/a/config.ini").keyBindingsPath(), "/tmp/a/ctrlConfig.ini");
}

}  // namespace config_manager
