// The main menu panel in the running game: its layout by the profile's locks, its navigation.
#include "audio/Sound.h"
#include "core/GameSession.h"
#include "core/GameSettings.h"
#include "core/GlobalSounds.h"
#include "core/PlayerProfile.h"
#include "platform/TextConversion.h"
#include "play/GS_PlayOnly.h"
#include "screens/GS_ChallCampSel.h"
#include "screens/GS_Menu.h"
#include "screens/GS_Options.h"
#include "screens/Priget_Menu_MainMenu.h"
#include "screens/Priget_ProfileLoad.h"
#include "support/GameHarness.h"
#include "support/LayoutCheck.h"
#include "support/PanelTestBed.h"

#include <MyGUI.h>
#include <gtest/gtest.h>

namespace main_menu {

using testsupport::GameHarness;
using testsupport::HarnessOptions;

namespace {

// Locks every mode the profile has and then unlocks only the listed ones, so each call sets the
// whole lock state rather than adding to the last one. Every listed index must be below
// getModeCount, because getMode is called with it unchecked.
void unlockOnly(PlayerProfile* profile, std::initializer_list<uint32_t> modes)
{
    for (uint32_t m = 0; m < profile->getModeCount(); ++m)
        profile->getMode(m)->locked = true;
    for (uint32_t m : modes)
        profile->getMode(m)->locked = false;
}

}  // namespace

// For each row, the test sets the locks, rebuilds the menu with reset, lets 70 frames pass, and
// then measures the panel. Row by row, the shown items run from 0 to shownModeCount + 1. A locked
// mode below the highest shown item stays visible but is drawn faded. For example, the {0, 5} row
// shows items 1 to 4 at half alpha.
TEST(MainMenu, LayoutFollowsTheUnlockedModes)
{
    GameHarness game;
    ASSERT_TRUE(game.enterMainMenu());
    Priget_Menu_MainMenu* menu = game.stateAs<GS_Menu>()->mainMenu;
    PlayerProfile* profile = game.session()->profile;
    // The table below names modes 0 to 5, so a profile with fewer modes would index past its end.
    ASSERT_GE(profile->getModeCount(), 6u);

    // unlocked is the exact set of modes left open, shownModeCount is the menu's own count k, and
    // shownModes lists which of the six mode items are visible.
    struct Case {
        std::initializer_list<uint32_t> unlocked;
        uint32_t shownModeCount;
        std::vector<int> shownModes;  // of items 0 to 5, after the intro
    };
    const Case cases[] = {
        {{0}, 0, {0, 1}},
        {{0, 1}, 1, {0, 1, 2}},
        {{0, 1, 2, 3}, 3, {0, 1, 2, 3, 4}},
        {{0, 1, 2, 3, 4, 5}, 4, {0, 1, 2, 3, 4, 5}},
        {{0, 5}, 4, {0, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shownModeCount);
        unlockOnly(profile, c.unlocked);
        // reset reads the profile's locks again. The layout is measured only after 70 frames, not
        // straight after reset.
        menu->reset();
        game.runFrames(70);
        EXPECT_EQ(menu->shownModeCount, c.shownModeCount);
        const int k = static_cast<int>(c.shownModeCount);
        // The frame grows 40 pixels per shown mode. For example, the {0, 1, 2, 3} row gives k = 3,
        // so the height is 208 + 120 = 328.
        EXPECT_EQ(menu->mainFrame()->getHeight(), 208 + 40 * k);
        EXPECT_EQ(menu->leftBar()->getHeight(), 208 + 40 * k);
        // Items 6 to 8 sit 40 pixels apart, and the whole group moves down 40 pixels per shown
        // mode. With k = 0 they start at 88, 128 and 168.
        EXPECT_EQ(menu->item(6)->getTop(), 88 + 40 * k);
        EXPECT_EQ(menu->item(7)->getTop(), 128 + 40 * k);
        EXPECT_EQ(menu->item(8)->getTop(), 168 + 40 * k);
        for (int i = 0; i < 6; ++i) {
            const bool shown = std::find(c.shownModes.begin(), c.shownModes.end(), i) != c.shownModes.end();
            const bool unlocked = std::find(c.unlocked.begin(), c.unlocked.end(), i) != c.unlocked.end();
            EXPECT_EQ(menu->item(i)->getVisible(), shown) << "item " << i;
            // A hidden mode item is also disabled, so it can be neither clicked nor given the
            // selection.
            EXPECT_EQ(menu->item(i)->getEnabled(), shown) << "item " << i;
            // A shown locked mode is drawn at half alpha.
            EXPECT_FLOAT_EQ(menu->item(i)->getAlpha(), unlocked ? 1.0f : 0.5f) << "item " << i;
        }
        // Items 6 to 8 stay visible whatever the locks are.
        for (int i = 6; i < 9; ++i)
            EXPECT_TRUE(menu->item(i)->getVisible()) << "item " << i;
    }
}

// With only mode 0 unlocked, items 0, 1 and 6 to 8 are shown. Each step must skip the hidden items
// 2 to 5 and wrap at both ends.
TEST(MainMenu, KeysSkipHiddenItemsWrapAndGiveWayToThePointer)
{
    GameHarness game;
    ASSERT_TRUE(game.enterMainMenu());
    GS_Menu* state = game.stateAs<GS_Menu>();
    Priget_Menu_MainMenu* menu = state->mainMenu;
    GameSession* session = game.session();
    unlockOnly(session->profile, {0});
    menu->reset();
    // Starts the walk from item 0. The 70 frames then let the menu settle before any key is
    // tapped.
    session->selectedIndex = 0;
    game.runFrames(70);

    // Down from 0 goes to 1, jumps over the hidden 2 to 5 to reach 6, then 7 and 8, and finally
    // wraps back to 0.
    const uint32_t downs[] = {1, 6, 7, 8, 0};
    for (uint32_t expected : downs) {
        game.tapKey(OIS::KC_DOWN);
        EXPECT_EQ(session->selectedIndex, expected);
    }
    // Up from item 0 wraps round to the last item, 8.
    game.tapKey(OIS::KC_UP);
    EXPECT_EQ(session->selectedIndex, 8u);
    // Held, it moves one step only; the wheel and W count as up.
    game.press(OIS::KC_W);
    // W stays down for ten frames yet moves the selection only from 8 to 7, so a step happens on
    // the press, not on every held frame.
    game.runFrames(10);
    game.release(OIS::KC_W);
    game.frame();
    EXPECT_EQ(session->selectedIndex, 7u);
    // A positive wheel scroll moves up one step, from 7 to 6.
    game.mouse().scroll(120);
    game.runFrames(2);
    EXPECT_EQ(session->selectedIndex, 6u);

    // The pointer on an item holds the selection there; the keys only give the warning click.
    const MyGUI::IntCoord options = menu->item(7)->getAbsoluteCoord();
    // Resting the pointer on the Options item selects it (7) and sets mouseOverButton.
    game.moveMouseTo(options.left + 10, options.top + 10);
    game.runFrames(2);
    EXPECT_EQ(session->selectedIndex, 7u);
    EXPECT_EQ(session->mouseOverButton, 1);
    // The warning click's start count is read before the key tap, so the check below is a
    // difference of exactly one.
    const unsigned long warnings = state->globalSounds->warningClick()->getStartCount();
    game.tapKey(OIS::KC_DOWN);
    EXPECT_EQ(session->selectedIndex, 7u);
    EXPECT_EQ(state->globalSounds->warningClick()->getStartCount(), warnings + 1);
    // The help line types the item's help.
    game.runFrames(60);
    EXPECT_EQ(menu->helpLine()->getCaption().asUTF8(), menu->itemHelpText());
    // This keeps the comparison above from passing with both sides empty.
    EXPECT_FALSE(menu->itemHelpText().empty());
}

TEST(MainMenu, CaptionsComeFromTheProfileAndAStrayLanguageFallsBackToTheFirst)
{
    GameHarness game;
    ASSERT_TRUE(game.enterMainMenu());
    Priget_Menu_MainMenu* menu = game.stateAs<GS_Menu>()->mainMenu;
    PlayerProfile* profile = game.session()->profile;
    ASSERT_GE(profile->getLanguageCount(), 1u);

    // Sets a language index three past the last one the profile has.
    game.settings()->Language = profile->getLanguageCount() + 3;
    menu->reset();
    // reset brings the stray index back to 0, and the captions are then taken from language 0.
    EXPECT_EQ(game.settings()->Language, 0u);
    EXPECT_EQ(menu->item(0)->getCaption().asUTF8(), profile->getModeTitle(0, 0));
    EXPECT_EQ(menu->item(7)->getCaption().asUTF8(), profile->getText(0, UiTextId::Options));
    // This keeps the caption comparison from passing on two empty strings.
    EXPECT_FALSE(menu->item(7)->getCaption().empty());
}

// The quit box, its help lines and the version line in the second language of the tables.
TEST(MainMenu, QuitBoxAndVersionLineFollowTheLanguage)
{
    GameHarness game;
    ASSERT_TRUE(game.enterMainMenu());
    Priget_Menu_MainMenu* menu = game.stateAs<GS_Menu>()->mainMenu;
    // The table below needs languages 0 and 1.
    ASSERT_GE(game.session()->profile->getLanguageCount(), 2u);
    // Holds the expected captions for one language: the quit question, its two buttons, the
    // version line, and the help text for each button.
    const struct {
        uint32_t language;
        const char *question, *yes, *no, *version, *yesHelp, *noHelp;
    } cases[] = {
        {0, "Do you really want to quit?", "Yes", "No", "Version 1.004", "Exit game", "Back to Menu"},
        {1, "\xC2\xBFSeguro que quieres salir?", "S\xC3\xAD", "No", "Versi\xC3\xB3n 1.004", "Cerrar el juego",
         "Volver al men\xFA"},
    };
    for (const auto& c : cases) {
        game.settings()->Language = c.language;
        menu->reset();
        // The captions are compared in UTF-8 form, while the help texts further down are compared
        // as raw game text.
        EXPECT_EQ(menu->quitQuestion()->getCaption().asUTF8(), c.question);
        EXPECT_EQ(menu->quitYes()->getCaption().asUTF8(), c.yes);
        EXPECT_EQ(menu->quitNo()->getCaption().asUTF8(), c.no);
        EXPECT_EQ(menu->versionText()->getCaption().asUTF8(), c.version);
        // The help lines are game text (Windows-1252), as the help line's controller takes it.
        game.session()->selectedIndex = 0;
        EXPECT_EQ(menu->quitHelpText(), c.yesHelp);
        game.session()->selectedIndex = 1;
        EXPECT_EQ(menu->quitHelpText(), c.noHelp);
    }
}

namespace {

// A click shorter than a frame in the middle of a widget, after the pointer came to rest there.
void quickClick(GameHarness& game, const MyGUI::Widget* widget)
{
    // Aims at the centre of the widget's on-screen box. Two frames pass before the tap, so the
    // menu sees the pointer over the widget first. The single frame after the tap lets the click
    // be handled.
    const MyGUI::IntCoord c = widget->getAbsoluteCoord();
    game.moveMouseTo(c.left + c.width / 2, c.top + c.height / 2);
    game.runFrames(2);
    game.mouse().tap(OIS::MB_Left);
    game.frame();
}

// Each parameter is the index of a menu item. The set of indices is listed in
// INSTANTIATE_TEST_SUITE_P below.
class MainMenuClicks : public ::testing::TestWithParam<int> {};

}  // namespace

// Every item answers the pointer: it is highlighted under it and a click acts, the first items
// under the logo's picture too; the quit item leads on to the quit box, whose "Yes" ends the game.
TEST_P(MainMenuClicks, ClickOnTheItemActs)
{
    const int item = GetParam();
    GameHarness game;
    ASSERT_TRUE(game.enterMainMenu());
    GS_Menu* state = game.stateAs<GS_Menu>();
    Priget_Menu_MainMenu* menu = state->mainMenu;
    GameSession* session = game.session();
    // Modes 0 and 1 are unlocked, so items 0 and 1 can start a game.
    unlockOnly(session->profile, {0, 1});
    menu->reset();
    game.runFrames(70);

    const MyGUI::IntCoord c = menu->item(item)->getAbsoluteCoord();
    // Hovering alone must move the selection to the item under the pointer and set
    // mouseOverButton, before any click.
    game.moveMouseTo(c.left + c.width / 2, c.top + c.height / 2);
    game.runFrames(2);
    EXPECT_EQ(session->selectedIndex, static_cast<uint32_t>(item));
    EXPECT_EQ(session->mouseOverButton, 1);
    quickClick(game, menu->item(item));

    // Items 0 and 1 start play in their own mode. Item 6 opens GS_ChallCampSel and item 7 opens
    // GS_Options. Item 8 walks through the profile panel to the quit box.
    switch (item) {
    case 0:
    case 1:
        ASSERT_NE(game.stateAs<GS_PlayOnly>(), nullptr);
        EXPECT_EQ(session->selectedMode, static_cast<uint32_t>(item));
        break;
    case 6: EXPECT_NE(game.stateAs<GS_ChallCampSel>(), nullptr); break;
    case 7: EXPECT_NE(game.stateAs<GS_Options>(), nullptr); break;
    // The quit item first opens the profiles phase, and that panel's quit button opens the quit
    // box. No goes back to the main menu. The test then repeats the path so that Yes can end the
    // loop.
    case 8: {
        ASSERT_EQ(session->menuPhase, MENU_PROFILES);
        // Twenty frames pass before clicking the profile panel's quit button, and 30 pass after
        // No, before item 8 is clicked again.
        game.runFrames(20);
        quickClick(game, state->profilePanel->quitButton);
        ASSERT_EQ(session->menuPhase, MENU_QUIT_BOX);
        // The hint speaks of the button under the pointer.
        game.moveMouseTo(0, 0);
        game.runFrames(2);
        quickClick(game, menu->quitNo());
        ASSERT_EQ(session->menuPhase, MENU_MAIN);
        game.runFrames(30);
        quickClick(game, menu->item(8));
        ASSERT_EQ(session->menuPhase, MENU_PROFILES);
        game.runFrames(20);
        quickClick(game, state->profilePanel->quitButton);
        ASSERT_EQ(session->menuPhase, MENU_QUIT_BOX);
        const MyGUI::IntCoord yes = menu->quitYes()->getAbsoluteCoord();
        game.moveMouseTo(yes.left + 10, yes.top + 10);
        // Sixty frames on Yes let it take the selection (index 0) and let the help line finish
        // typing Yes's help.
        game.runFrames(60);
        EXPECT_EQ(session->selectedIndex, 0u);
        // quitHelpText is game text, so it is converted with toUTFString before it is compared
        // with the help line's UTF-8 caption.
        EXPECT_EQ(menu->helpLine()->getCaption().asUTF8(), toUTFString(menu->quitHelpText()).asUTF8());
        quickClick(game, menu->quitYes());
        EXPECT_EQ(state->quitRequested, 1);
        // quitRequested is set by the click, but the loop has ended only after one more frame.
        game.frame();
        EXPECT_TRUE(game.loopEnded());
        break;
    }
    // Stops the test if a value is added to the list below without an outcome in this switch.
    default: FAIL() << "no outcome for item " << item;
    }
}

// The parameter list holds the items this switch has an outcome for.
INSTANTIATE_TEST_SUITE_P(Items, MainMenuClicks, ::testing::Values(0, 1, 6, 7, 8));

// Whatever its maker, the pad the input library reports moves the menu and confirms.
TEST(MainMenu, PadOfAnyMakerMovesAndConfirms)
{
    // The vendor string is arbitrary. The pad must be enabled and must work whatever the input
    // library reports as its maker.
    HarnessOptions options;
    options.joystick = true;
    options.joystickVendor = "Logitech Gamepad F310";
    GameHarness game(options);
    ASSERT_TRUE(game.enterMainMenu());
    GameSession* session = game.session();
    // Entering the menu enables the gamepad without any setting being changed by hand.
    EXPECT_EQ(session->gamepadEnabled, 1);
    game.runFrames(70);
    ASSERT_EQ(session->selectedIndex, 0u);
    testsupport::ScriptedJoyStick* pad = game.joystick();
    ASSERT_NE(pad, nullptr);
    // Each North press is followed by Centered, so each counts as one step up. From item 0 the
    // first step wraps to 8 and the second goes to 7.
    for (uint32_t expected : {8u, 7u}) {
        pad->setPov(OIS::Pov::North);
        game.frame();
        pad->setPov(OIS::Pov::Centered);
        game.frame();
        EXPECT_EQ(session->selectedIndex, expected);
    }
    // Button 0 confirms item 7, Options. The check comes after the release with no further frame,
    // so the state must already have changed on the press frame.
    pad->setButton(0, true);
    game.frame();
    pad->setButton(0, false);
    EXPECT_NE(game.stateAs<GS_Options>(), nullptr);
}

// The typed help line and its dark strip keep clear of the cogs in the lower corner and lie whole
// in the view: every item's help in both languages, at the sizes from the smallest window the
// game allows to a wide one, the menu made at one size and the window changed under it.
TEST(MainMenu, TheHelpLineKeepsClearOfTheCogs)
{
    // Builds the menu on its own, outside the running game, in an 800 x 600 view. The view is
    // resized later while the same menu lives on.
    testsupport::PanelTestBed bed(800, 600);
    GameSession* session = bed.session();
    // Rebuilds the profile so that the two-language tables checked below are loaded.
    session->recreateProfile();
    ASSERT_EQ(session->profile->getLanguageCount(), 2u);
    // Every mode is unlocked, so every item has its help line checked.
    for (uint32_t m = 0; m < session->profile->getModeCount(); ++m)
        session->profile->getMode(m)->locked = false;
    session->menuPhase = 0;
    Priget_Menu_MainMenu menu(session, bed.gui(), bed.sounds());
    menu.show(true);
    // One update is 0.05 seconds with the bed's keyboard, pad and mouse. Forty updates make two
    // seconds, and 400 make twenty.
    auto run = [&] { menu.update(0.05f, &bed.keyboard(), &bed.joystick(), &bed.mouse()); };
    // Sharing more than a pixel's rounding.
    auto overlap = [](const MyGUI::IntCoord& a, const MyGUI::IntCoord& b) {
        return std::min(a.right(), b.right()) - std::max(a.left, b.left) > 1 &&
               std::min(a.bottom(), b.bottom()) - std::max(a.top, b.top) > 1;
    };

    struct Size {
        int width, height;
    };
    for (const Size& size : {Size{800, 600}, Size{1024, 768}, Size{1280, 1024}, Size{1280, 720}, Size{1920, 1080}}) {
        // Changes the view under the menu already built, so the menu has to follow a resize and
        // not only its first size.
        MyGUI::RenderManager::getInstance().setViewSize(size.width, size.height);
        for (uint32_t language : {0u, 1u}) {
            bed.settings()->Language = language;
            menu.reset();
            for (int i = 0; i < 40; ++i)
                run();
            for (uint32_t item = 0; item < Priget_Menu_MainMenu::kItemCount; ++item) {
                SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " language " << language
                                                << " item " << item);
                // A selection alone does not change the help text. setButtonStates applies the new
                // selection so the help line starts typing the item's help.
                session->selectedIndex = item;
                menu.setButtonStates(true);
                const std::string help = toUTFString(menu.itemHelpText()).asUTF8();
                // Stops as soon as the caption matches. The extra update afterwards lets the final
                // text be laid out before it is measured.
                for (int i = 0; i < 400 && menu.helpLine()->getCaption().asUTF8() != help; ++i)
                    run();
                run();
                ASSERT_EQ(menu.helpLine()->getCaption().asUTF8(), help);
                // drawnText gives the bounds of the glyphs actually drawn, not the widget box, so
                // a long line that spills out of its widget is still caught.
                const testsupport::TextRect text = testsupport::drawnText(menu.helpLine());
                ASSERT_FALSE(text.empty());
                const MyGUI::IntCoord strip = menu.helpStrip()->getAbsoluteCoord();
                const MyGUI::IntCoord line(text.left, text.top, text.width, text.height);
                EXPECT_TRUE(line.left >= 0 && line.top >= 0 && line.right() <= size.width &&
                            line.bottom() <= size.height)
                    << line.print();
                for (int c = 0; c < Priget_Menu_MainMenu::kCogCount; ++c) {
                    // Cogs that are hidden, themselves or through a parent, are skipped.
                    if (!menu.cog(c)->getInheritedVisible())
                        continue;
                    const MyGUI::IntCoord cog = menu.cog(c)->getAbsoluteCoord();
                    EXPECT_FALSE(overlap(cog, line)) << "cog " << c << " at " << cog.print() << " over the text at "
                                                     << line.print();
                    EXPECT_FALSE(overlap(cog, strip)) << "cog " << c << " at " << cog.print() << " over the strip at "
                                                      << strip.print();
                }
                // Every fault the shared layout check has recorded is reported as a separate
                // failure.
                for (const std::string& fault : testsupport::layoutFaults())
                    ADD_FAILURE() << fault;
            }
        }
    }
    // Puts the view back to the bed's starting 800 x 600.
    MyGUI::RenderManager::getInstance().setViewSize(800, 600);
}

}  // namespace main_menu
