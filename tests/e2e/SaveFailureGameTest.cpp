// A profile made where nothing can be written: the game tells the player, in the game and on the
// terminal, once per file, and what was stored stays as it was.
#include "core/GameCore.h"
#include "core/GameSession.h"
#include "core/GameSettings.h"
#include "core/PlayerProfile.h"
#include "core/RandomGenerator.h"
#include "core/SaveFailures.h"
#include "gui/MessageWindow.h"
#include "screens/GS_Menu.h"
#include "support/GameHarness.h"
#include "support/StderrCapture.h"
#include "support/TestSupport.h"

#include <MyGUI.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <thread>

#include <sys/fsuid.h>
#include <unistd.h>

namespace save_failure_game {

using testsupport::GameHarness;
using testsupport::HarnessOptions;
using testsupport::StderrCapture;
using testsupport::occurrences;
namespace fs = std::filesystem;

namespace {

// The Saves folder made read-only for this thread's file access; root passes any permission,
// so root takes the file identity of "nobody" for the scope.
class ReadOnlySaves {
public:
    ReadOnlySaves(const std::string& root, const std::string& saves) : root_(root), saves_(saves)
    {
        rootMode_ = fs::status(root_).permissions();
        fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
        fs::permissions(saves_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        if (::geteuid() == 0)
            ::setfsuid(65534);
    }
    ~ReadOnlySaves()
    {
        if (::geteuid() == 0)
            ::setfsuid(0);
        fs::permissions(saves_, fs::perms::owner_all);
        fs::permissions(root_, rootMode_);
    }

private:
    std::string root_, saves_;
    fs::perms rootMode_{};
};

std::map<std::string, std::string> folderContents(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = testsupport::readTextFile(entry.path().string());
    return files;
}

struct Case {
    const char* what;
    uint32_t language;
    // Makes the folder unwritable for the scope of what it returns.
    std::function<std::shared_ptr<void>(GameHarness&)> unwritable;
    const char* notice;  // the start of what the window says (UTF-8)
};

}  // namespace

class SaveFailureGame : public ::testing::TestWithParam<Case> {};

TEST_P(SaveFailureGame, NewProfileThatCannotBeSavedIsToldOnceAndNothingStoredChanges)
{
    const Case& c = GetParam();
    HarnessOptions options;
    options.prepareTree = [](const std::string& workDir) {
        // A profile stored before, which must come through untouched.
        testsupport::ScopedWorkDir here(workDir);
        RandomGenerator random;
        PlayerProfile keeper("Keeper", &random);
        keeper.recordModeResult(0, 4321.0f);
    };
    options.adjustSettings = [&](GameSettings& s) { s.Language = c.language; };
    GameHarness game(options);
    const std::string saves = game.tree().path("Saves");
    const auto stored = folderContents(saves);
    ASSERT_EQ(stored.count("Keeper_Game.ZVP"), 1u);
    const std::string settingsBefore = testsupport::readTextFile(game.workDir() + "/config.ini");

    StderrCapture terminalCapture;
    std::string terminal;
    {
        const std::shared_ptr<void> scope = c.unwritable(game);
        ASSERT_TRUE(game.enterMainMenu("Fresh"));
        // Shown at the next frame, over the main menu.
        game.runFrames(30);
        MessageWindow* notice = game.core()->saveNotice()->window();
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->window()->getVisible());
        const std::string text = notice->text()->getCaption().asUTF8();
        EXPECT_EQ(text.rfind(c.notice, 0), 0u) << text;
        EXPECT_NE(text.find(fs::weakly_canonical(saves).string()), std::string::npos) << text;
        testsupport::keepShot(game.screenshot(), std::string("save_failure_") + c.what);

        // Ok closes it. Back on the profile screen the stored profile is loaded, and the new one,
        // leaving, fails to save once more: that file was told of already.
        game.clickWidget(notice->okButton());
        game.frame();
        EXPECT_EQ(game.core()->saveNotice()->window(), nullptr);
        game.tapKey(OIS::KC_ESCAPE);
        ASSERT_TRUE(game.runUntil([&] { return game.session()->menuPhase == MENU_PROFILES; }, 120));
        ASSERT_TRUE(game.enterMainMenu("Keeper"));
        game.runFrames(10);
        EXPECT_EQ(game.core()->saveNotice()->window(), nullptr);
    }
    terminal = terminalCapture.finish();
    EXPECT_EQ(occurrences(terminal, "Your profile could not be saved in"), 1u) << terminal;
    EXPECT_NE(terminal.find("Fresh_Game.ZVP"), std::string::npos) << terminal;
    EXPECT_EQ(game.session()->profileName, "Keeper");
    EXPECT_EQ(game.session()->profile->getMode(0)->best, 4321.0f);

    // What was stored is as it was, and nothing half-written lies beside it.
    EXPECT_EQ(folderContents(saves), stored);
    EXPECT_EQ(testsupport::readTextFile(game.workDir() + "/config.ini"), settingsBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, SaveFailureGame,
    ::testing::Values(
        Case{"full_disk", 0,
             [](GameHarness&) { return std::make_shared<testsupport::FullDisk>(); },
             "Your profile could not be saved in "},
        Case{"read_only_folder", 1,
             [](GameHarness& game) {
                 return std::make_shared<ReadOnlySaves>(game.tree().root(), game.tree().path("Saves"));
             },
             "No se pudo guardar tu perfil en "}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

}  // namespace save_failure_game
