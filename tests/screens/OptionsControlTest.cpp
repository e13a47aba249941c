/*
 * Drives the options screen's key-binding page, both in the running game and by calling its
 * handlers directly. Clicking a row's main or alternative button starts a capture. A capture
 * disables every key button, hides the options menu and sets the session's keyCaptureActive. The
 * next qualifying key is bound, written to ctrlConfig.ini at once, and the page is restored.
 * Escape, or leaving by the pad, ends a capture without binding and clears the flag. keyCodeName
 * turns codes into captions.
 */
#include "core/GameSession.h"
#include "core/KeyBindings.h"
#include "screens/GS_Menu.h"
#include "screens/GS_Options.h"
#include "screens/Priget_OptionsControl.h"
#include "screens/Priget_OptionsMenu.h"
#include "screens/ScreensTestSupport.h"

#include <MyGUI.h>
#include <gtest/gtest.h>

#include <cstdio>

namespace options_control {

using screenstest::switchTo;
using testsupport::GameHarness;
using testsupport::HarnessOptions;

namespace {

// The Fire Gun action used as an index into both keyRows and the bindings.
const int kFireGun = static_cast<int>(KeyAction::FireGun);

std::string ctrlConfig(const GameHarness& game)
{
    // Reads the key file from the harness's working directory. The capture test deletes this file
    // first, so whatever is found must have been written by the capture.
    return testsupport::readTextFile(game.workDir() + "/ctrlConfig.ini");
}

// Returns true only when both buttons of every row match the given enabled state.
bool allKeyButtonsEnabled(const Priget_OptionsControl& page, bool enabled)
{
    for (const KeyRowWidgets& row : page.keyRows)
        if (row.mainKey->getEnabled() != enabled || row.altKey->getEnabled() != enabled)
            return false;
    return true;
}

// The options with the key page open.
GS_Options* openControlPage(GameHarness& game)
{
    // Opens the options state and then presses the key page's button through its handler. The
    // state is null if the switch failed, and callers assert on that.
    switchTo(game, GAMESTATE_OPTIONS);
    auto* options = game.stateAs<GS_Options>();
    if (options)
        options->onControlClick(options->optionsMenu->controlButton);
    game.frame();
    return options;
}

}  // namespace

TEST(OptionsControl, KeyNamesAndCaptions)
{
    // Named codes print their names. Codes with no name, including 0, negatives, 83 and 238, all
    // give "UNKNOWN".
    const std::pair<int, const char*> names[] = {
        {1, "ESC"}, {41, "`"}, {43, "''"}, {57, "SPACE"}, {82, "NUMPAD 0"}, {83, "UNKNOWN"}, {201, "PG UP"},
        {211, "DELETE"}, {237, "MEDIASELECT"}, {238, "UNKNOWN"}, {0, "UNKNOWN"}, {-3, "UNKNOWN"}};
    for (const auto& [code, name] : names)
        EXPECT_STREQ(Priget_OptionsControl::keyCodeName(code), name) << code;

    GameHarness game;
    GS_Options* options = openControlPage(game);
    ASSERT_NE(options, nullptr);
    Priget_OptionsControl& page = *options->controlPage;
    // Rows follow the order of KeyAction, so row 0 is Accel and row 13 is Change Weapon.
    EXPECT_EQ(page.keyRows[0].label->getCaption().asUTF8(), "Accel");
    EXPECT_EQ(page.keyRows[13].label->getCaption().asUTF8(), "Change Weapon");
    // From our ctrlConfig.ini: Fire Gun is Space with no alternative.
    EXPECT_EQ(page.keyRows[kFireGun].mainKey->getCaption().asUTF8(), "SPACE");
    EXPECT_EQ(page.keyRows[kFireGun].altKey->getCaption().asUTF8(), "Not Used");
    // 84 has no name, so after refreshKeyCaptions the alternative button reads "UNKNOWN".
    page.bindings->entry(0).altCode = 84;
    page.refreshKeyCaptions();
    EXPECT_EQ(page.keyRows[0].altKey->getCaption().asUTF8(), "UNKNOWN");
}

TEST(OptionsControl, CaptureTakesTheLowestKeyAndSavesAtOnce)
{
    GameHarness game;
    GS_Options* options = openControlPage(game);
    ASSERT_NE(options, nullptr);
    Priget_OptionsControl& page = *options->controlPage;
    KeyBindings& bindings = *page.bindings;
    // Saved so the test can show that capturing into the alternative slot leaves the main code
    // alone.
    const int fireMain = bindings.entry(kFireGun).mainCode;

    // A real click on Fire Gun's alternative key button starts the capture.
    game.clickWidget(page.keyRows[kFireGun].altKey);
    EXPECT_EQ(page.capturing, 1);
    EXPECT_EQ(page.captureRow, static_cast<uint32_t>(kFireGun));
    // captureMain 0 marks the alternative slot as the capture target.
    EXPECT_EQ(page.captureMain, 0);
    EXPECT_EQ(game.session()->keyCaptureActive, 1);
    EXPECT_TRUE(allKeyButtonsEnabled(page, false));
    game.frame();
    EXPECT_FALSE(options->optionsMenu->panel->getVisible()) << "the menu hides during a capture";

    // With the key file deleted, the line found later can only come from this capture.
    std::remove((game.workDir() + "/ctrlConfig.ini").c_str());
    game.tapKey(OIS::KC_SPACE);
    EXPECT_EQ(bindings.entry(kFireGun).altCode, 57);
    EXPECT_EQ(bindings.entry(kFireGun).mainCode, fireMain);
    EXPECT_EQ(page.keyRows[kFireGun].altKey->getCaption().asUTF8(), "SPACE");
    // The binding is saved under the action's name with an Alt suffix and the raw key code.
    EXPECT_NE(ctrlConfig(game).find("FireGunAlt = 57"), std::string::npos) << ctrlConfig(game);
    EXPECT_EQ(page.capturing, 0);
    EXPECT_EQ(game.session()->keyCaptureActive, 0);
    EXPECT_TRUE(allKeyButtonsEnabled(page, true));
    EXPECT_EQ(page.keyRows[kFireGun].altKey->getAlpha(), 1.0f);
    game.frame();
    EXPECT_TRUE(options->optionsMenu->panel->getVisible());

    struct Case {
        const char* what;
        std::vector<OIS::KeyCode> keys;
        int expected;
    };
    // Each case rebinds row 0's main key. If several keys are down in one frame the lowest code
    // wins, and a key already bound to another action is still accepted.
    const Case cases[] = {
        {"A and D together: the lower code", {OIS::KC_D, OIS::KC_A}, 30},
        {"Page Up binds as itself", {OIS::KC_PGUP}, 201},
        {"a key another action uses", {OIS::KC_W}, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        page.onKeyButtonClick(page.keyRows[0].mainKey);
        // All keys of a case go down in the same frame and come up in the next. D is pressed
        // before A, so the lower code (30) wins regardless of press order.
        for (OIS::KeyCode k : c.keys)
            game.press(k);
        game.frame();
        for (OIS::KeyCode k : c.keys)
            game.release(k);
        game.frame();
        EXPECT_EQ(bindings.entry(0).mainCode, c.expected);
        EXPECT_EQ(page.capturing, 0);
    }

    // Delete held takes no key, whatever else is down.
    page.onKeyButtonClick(page.keyRows[1].mainKey);
    game.press(OIS::KC_DELETE);
    game.press(OIS::KC_B);
    game.runFrames(3);
    // While Delete is down, the capture waits, even with B also held.
    EXPECT_EQ(page.capturing, 1);
    game.release(OIS::KC_DELETE);
    game.frame();
    EXPECT_EQ(page.capturing, 0);
    // Once Delete is released, B is still down and is taken: 48.
    EXPECT_EQ(bindings.entry(1).mainCode, 48);
    // Releases B so that no key stays down after the test.
    game.release(OIS::KC_B);
    game.frame();
}

TEST(OptionsControl, EscapeCancelsTheCaptureCleanly)
{
    GameHarness game;
    GS_Options* options = openControlPage(game);
    ASSERT_NE(options, nullptr);
    Priget_OptionsControl& page = *options->controlPage;
    // The row 3 alternative code is kept so the test can show that Escape binds nothing.
    const int before = page.bindings->entry(3).altCode;
    page.onKeyButtonClick(page.keyRows[3].altKey);
    ASSERT_EQ(game.session()->keyCaptureActive, 1);

    // The page on its own: Escape ends the capture, binds nothing and restores the row.
    testsupport::ScriptedKeyboard escape;
    // A scripted keyboard is fed straight to updateKeyCapture, which tests the page without the
    // rest of the screen.
    escape.press(OIS::KC_ESCAPE);
    escape.capture();
    page.updateKeyCapture(&escape);
    EXPECT_EQ(page.capturing, 0);
    EXPECT_EQ(game.session()->keyCaptureActive, 0);
    EXPECT_EQ(page.bindings->entry(3).altCode, before);
    EXPECT_TRUE(allKeyButtonsEnabled(page, true));
    EXPECT_EQ(page.keyRows[3].altKey->getAlpha(), 1.0f);
    // The row's label is back to white, as well as its button being back to full alpha.
    EXPECT_EQ(page.keyRows[3].label->getTextColour(), MyGUI::Colour::White);

    // In the running screen Escape also leaves; the next visit's menu is there.
    page.onKeyButtonClick(page.keyRows[3].altKey);
    // The second capture runs in the live screen. There, the same Escape both cancels the capture
    // and leaves to the menu.
    game.frame();
    game.tapKey(OIS::KC_ESCAPE);
    ASSERT_NE(game.stateAs<GS_Menu>(), nullptr);
    EXPECT_EQ(game.session()->keyCaptureActive, 0);
    game.frame();
    // Coming back to options shows the menu panel again, so the hiding during the capture does not
    // carry over to the next visit.
    switchTo(game, GAMESTATE_OPTIONS);
    game.runFrames(2);
    EXPECT_TRUE(game.stateAs<GS_Options>()->optionsMenu->panel->getVisible());
}

TEST(OptionsControl, LeavingByPadDuringACaptureClearsTheFlag)
{
    HarnessOptions withPad;
    withPad.joystick = true;
    GameHarness game(withPad);
    // The pad is enabled in the session directly, before the page opens.
    game.session()->gamepadEnabled = 1;
    GS_Options* options = openControlPage(game);
    ASSERT_NE(options, nullptr);
    options->controlPage->onKeyButtonClick(options->controlPage->keyRows[0].mainKey);
    game.frame();
    // Button 1, pressed during a capture, leaves the options for the menu, and the capture flag
    // must not be left set.
    game.joystick()->setButton(1, true);
    game.frame();
    game.joystick()->setButton(1, false);
    ASSERT_NE(game.stateAs<GS_Menu>(), nullptr);
    EXPECT_EQ(game.session()->keyCaptureActive, 0);
}

}  // namespace options_control
