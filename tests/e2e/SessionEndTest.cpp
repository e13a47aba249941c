// The real game executable and the ends a session can have outside the game: a second start on
// the same tree, a killed game, a signal to quit, the X server going away.
#include "core/PlayerProfile.h"
#include "core/RandomGenerator.h"
#include "support/PrivateXServer.h"
#include "support/ProcessRunner.h"
#include "support/TestSupport.h"
#include "support/XwdImage.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace session_end {

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

struct ProfileNumbers {
    bool loaded = false;
    uint32_t arcadeStarts = 0;
    uint32_t arcadePlays = 0;
    float playTime = 0.0f;
};

// The profile "Pilot" of the tree as its file holds it; made (and saved) when missing.
ProfileNumbers readProfile(const std::string& workDir)
{
    ScopedWorkDir cwd(workDir);
    RandomGenerator random;
    PlayerProfile profile("Pilot", &random);
    ProfileNumbers n;
    const GameModeDef* arcade = profile.getMode(0);
    n.loaded = arcade != nullptr;
    if (arcade) {
        n.arcadeStarts = arcade->progress0;
        n.arcadePlays = arcade->playCount;
    }
    n.playTime = profile.playTime;
    return n;
}

// The game on the tree, its output in `output`. The leak checker is off: it stops every thread
// of the ending program and now and then crashes doing so while the sound mixer's thread is in a
// system call, which would be its exit code, not the game's (the in-process tests check leaks).
std::unique_ptr<ChildProcess> startGame(const TempGameTree& tree, const std::string& output)
{
    const char* asan = std::getenv("ASAN_OPTIONS");
    ::setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
    auto game = std::make_unique<ChildProcess>(std::vector<std::string>{tree.workDir() + "/vantorel"},
                                               tree.workDir(), output);
    if (asan)
        ::setenv("ASAN_OPTIONS", asan, 1);
    else
        ::unsetenv("ASAN_OPTIONS");
    return game;
}

void tap(const std::string& key) { runCommand({"xdotool", "key", key}); }

// Taps the key until `shown` holds: a screen that has just come may not take keys yet. Each look
// waits long enough that a key taken is never taken twice.
bool tapUntil(const std::string& key, const std::function<bool()>& shown)
{
    for (int tries = 0; tries < 3; ++tries) {
        tap(key);
        if (waitUntil(shown, 30))
            return true;
    }
    return false;
}

// From the start to a running Arcade play of the listed profile, by the keyboard alone: each key
// waits until the screen it acts on shows; the window goes black while the play loads and shows
// the arena after.
void playArcade(const std::string& window)
{
    runCommand({"xdotool", "windowfocus", "--sync", window});
    runCommand({"xdotool", "mousemove", "--window", window, "0", "0"});
    // The title's prompt pulses: a machine busy enough can miss it at full strength until the next
    // tap, which the title takes, so the profile screen counts as past the title too.
    ASSERT_TRUE(tapUntil("Return", [&] { return titlePromptShown(window) || profileScreenShown(window); }))
        << "the title prompt did not show";
    if (!profileScreenShown(window)) {
        ASSERT_TRUE(tapUntil("Return", [&] { return profileScreenShown(window); })) << "the profile screen did not show";
    }
    ASSERT_TRUE(tapUntil("Return", [&] { return mainMenuShown(window); })) << "the main menu did not show";
    auto brightShare = [&] {
        RgbImage image;
        return captureWindow(window, image) ? image.fractionBrighterThan(24) : -1.0;
    };
    ASSERT_TRUE(tapUntil("Return",
                         [&] {
                             const double share = brightShare();
                             return share >= 0.0 && share < 0.02;
                         }))
        << "the menu did not give way to the play";
    ASSERT_TRUE(waitUntil([&] { return brightShare() > 0.5; }, 120)) << "the play did not show";
}

// Every entry under the tree with its change time and size, and the contents of the small
// files, but for the logs the running game keeps writing and the tests' own output files.
std::map<std::string, std::string> treeFiles(const TempGameTree& tree)
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(tree.root())) {
        const std::string name = e.path().filename().string();
        if (name == "Ogre.log" || name == "MyGUI.log" || name.rfind("run", 0) == 0)
            continue;
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        std::string seen = std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                           std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_ino);
        if (S_ISREG(st.st_mode) && st.st_size < (1 << 20))
            seen += "\n" + readTextFile(e.path().string());
        files[fs::relative(e.path(), tree.root()).string()] = seen;
    }
    return files;
}

// The id of a visible window whose title starts with `title`, looked for while the game runs.
std::string waitForWindowTitled(ChildProcess& game, const std::string& title, double seconds)
{
    std::string id;
    waitUntil(
        [&] {
            if (!game.running())
                return true;
            std::istringstream found(
                runCommand({"xdotool", "search", "--onlyvisible", "--name", "^" + title}, "", false).output);
            return std::getline(found, id) && !id.empty();
        },
        seconds);
    return id;
}

void setLanguage(const TempGameTree& tree, int language)
{
    const std::string path = tree.workDir() + "/config.ini";
    std::string text = readTextFile(path);
    const size_t at = text.find("Language = ");
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, text.find('\n', at) - at, "Language = " + std::to_string(language));
    writeTextFile(path, text);
}

// The process id of this test's own child running `command` (the private X server).
pid_t childRunning(const std::string& command)
{
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string stat = readTextFile((e.path() / "stat").string());
        const size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 2));
        std::string state;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == ::getpid() && stat.substr(open + 1, close - open - 1) == command)
            return static_cast<pid_t>(std::stol(e.path().filename().string()));
    }
    return -1;
}

}  // namespace

// A second game started on a tree whose game runs says so, on the terminal and in a window of
// its own, in the player's language, ends with an error code and leaves every file as it was.
TEST(OneGamePerTree, ASecondStartIsRefusedAndTouchesNothing)
{
    PrivateXServer xserver;
    ASSERT_TRUE(xserver.ok()) << "Xvfb did not start";
    TempGameTree tree;
    ASSERT_TRUE(readProfile(tree.workDir()).loaded);
    auto first = startGame(tree, tree.path("run.out"));
    const std::string window = waitForGameWindow(*first, 60);
    ASSERT_FALSE(window.empty()) << readTextFile(tree.path("run.out"));
    runCommand({"xdotool", "windowfocus", "--sync", window});
    tap("Return");
    ASSERT_TRUE(waitUntil([&] { return titlePromptShown(window); }, 60)) << "the title prompt did not show";

    struct Case {
        int language;
        const char* title;  // as the window's title starts (ASCII)
        const char* line;   // the terminal's line, UTF-8
    };
    const Case cases[] = {
        {0, "Vantorel is already running", "Vantorel is already running\n"},
        {1, "Vantorel ya se", "Vantorel ya se est\xC3\xA1 ejecutando\n"},
    };
    int run = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        setLanguage(tree, c.language);
        const auto before = treeFiles(tree);
        const std::string log = readTextFile(tree.workDir() + "/Ogre.log");
        const std::string output = tree.path("run" + std::to_string(run++) + ".out");
        auto second = startGame(tree, output);

        // The message waits for the player.
        const std::string box = waitForWindowTitled(*second, c.title, 60);
        ASSERT_FALSE(box.empty()) << readTextFile(output);
        EXPECT_TRUE(second->running());
        runCommand({"xdotool", "windowfocus", "--sync", box});
        // Typed to the focus, not sent to the box: the box goes at the press, and a key sent to a
        // window that has gone loses its release, which leaves Return down for the next box.
        runCommand({"xdotool", "key", "Return"});
        EXPECT_EQ(second->waitForExit(60), 1);
        EXPECT_EQ(readTextFile(output), c.line);

        EXPECT_EQ(treeFiles(tree), before);
        // The first game's log was neither replaced nor cut.
        EXPECT_EQ(readTextFile(tree.workDir() + "/Ogre.log").substr(0, log.size()), log);
    }
    EXPECT_TRUE(first->running()) << readTextFile(tree.path("run.out"));
    EXPECT_EQ(waitForGameWindow(*first, 10), window);
}

// The lock of a game killed outright goes with its process: the next start runs.
TEST(OneGamePerTree, TheLockOfAKilledGameDoesNotBlockTheNextStart)
{
    PrivateXServer xserver;
    ASSERT_TRUE(xserver.ok()) << "Xvfb did not start";
    TempGameTree tree;
    {
        auto killed = startGame(tree, tree.path("run.out"));
        ASSERT_FALSE(waitForGameWindow(*killed, 60).empty()) << readTextFile(tree.path("run.out"));
        ::kill(killed->pid(), SIGKILL);
        EXPECT_EQ(killed->waitForExit(60), 128 + SIGKILL);
    }
    EXPECT_TRUE(fs::exists(tree.workDir() + "/vantorel.lock"));
    auto next = startGame(tree, tree.path("run2.out"));
    EXPECT_FALSE(waitForGameWindow(*next, 60).empty()) << readTextFile(tree.path("run2.out"));
    EXPECT_TRUE(next->running());
    EXPECT_EQ(readTextFile(tree.path("run2.out")).find("already running"), std::string::npos);
}

namespace {

struct SessionEnd {
    const char* name;
    int signal;  // 0: the X server is killed
    int exitCode;
};

void PrintTo(const SessionEnd& c, std::ostream* os) { *os << c.name; }

class SessionEndDuringAPlay : public ::testing::TestWithParam<SessionEnd> {};

}  // namespace

// Ended during a play, the game leaves the profile as its quit would: the play's start counted,
// none finished, the time played kept.
TEST_P(SessionEndDuringAPlay, SavesWhatTheQuitSaves)
{
    const SessionEnd& c = GetParam();
    PrivateXServer xserver;
    ASSERT_TRUE(xserver.ok()) << "Xvfb did not start";
    TempGameTree tree;
    const ProfileNumbers before = readProfile(tree.workDir());
    ASSERT_TRUE(before.loaded);
    EXPECT_EQ(before.arcadeStarts, 0u);
    EXPECT_EQ(before.playTime, 0.0f);

    auto game = startGame(tree, tree.path("run.out"));
    const std::string window = waitForGameWindow(*game, 60);
    ASSERT_FALSE(window.empty()) << readTextFile(tree.path("run.out"));
    playArcade(window);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(game->running());

    if (c.signal != 0) {
        ::kill(game->pid(), c.signal);
    } else {
        const pid_t server = childRunning("Xvfb");
        ASSERT_GT(server, 0);
        ::kill(server, SIGKILL);
    }
    // A program that ignored the end would still run at the end of this generous wait.
    const int code = game->waitForExit(120);
    const std::string out = readTextFile(tree.path("run.out"));
    EXPECT_EQ(code, c.exitCode) << out;
    EXPECT_EQ(out.find("AddressSanitizer"), std::string::npos) << out;
    if (c.signal == 0) {
        EXPECT_NE(out.find("The connection to the X display was lost"), std::string::npos) << out;
    }

    const ProfileNumbers after = readProfile(tree.workDir());
    EXPECT_EQ(after.arcadeStarts, 1u) << out;
    EXPECT_EQ(after.arcadePlays, 0u) << out;
    EXPECT_GT(after.playTime, before.playTime) << out;
}

INSTANTIATE_TEST_SUITE_P(Ends, SessionEndDuringAPlay,
                         ::testing::Values(SessionEnd{"SIGTERM", SIGTERM, 128 + SIGTERM},
                                           SessionEnd{"SIGINT", SIGINT, 128 + SIGINT},
                                           SessionEnd{"SIGHUP", SIGHUP, 128 + SIGHUP},
                                           SessionEnd{"XServerKilled", 0, 1}),
                         [](const ::testing::TestParamInfo<SessionEnd>& info) { return info.param.name; });

}  // namespace session_end
