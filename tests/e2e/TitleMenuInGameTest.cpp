// The title menu in the whole game, as a new player meets it: splash, prompt, a profile made by
// typing its name, the main menu, and out through the quit box.
#include "core/GameSession.h"
#include "core/GameSettings.h"
#include "core/PlayerProfile.h"
#include "screens/GS_Menu.h"
#include "screens/Priget_Menu_MainMenu.h"
#include "screens/Priget_ProfileLoad.h"
#include "support/GameHarness.h"
#include "support/LayoutCheck.h"
#include "support/WindowClose.h"

#include <MyGUI.h>
#include <Ogre.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace title_menu_in_game {

using testsupport::GameHarness;
using testsupport::Rgb;
using testsupport::keepShot;

namespace {

int brightness(const Rgb& c) { return c.r + c.g + c.b; }

// The screens here fade and slide on the frame time, drawn or not: the tests draw the frame
// before each picture they read and run the others without drawing.
constexpr int kDrawOnlyWhenAsked = std::numeric_limits<int>::max();

}  // namespace

TEST(TitleMenuInGame, NewPlayerCreatesAProfileReachesTheMenuAndQuits)
{
    GameHarness game;
    game.setDrawEvery(kDrawOnlyWhenAsked);
    auto* menu = game.stateAs<GS_Menu>();
    ASSERT_NE(menu, nullptr);
    GameSession* session = game.session();

    // The splash: black around the studio picture, then the prompt over the map.
    game.runFramesDrawingLast(150);
    EXPECT_EQ(session->menuPhase, MENU_SPLASH);
    {
        const testsupport::Screenshot shot = game.screenshot();
        EXPECT_TRUE(shot.at(5, 5).near(Rgb{0, 0, 0}, 8)) << shot.at(5, 5);
        const MyGUI::IntCoord pic = menu->splashImage1->getAbsoluteCoord();
        EXPECT_GT(shot.countNear(Rgb{240, 200, 90}, pic.left, pic.top, pic.width, pic.height, 60), 500);
    }
    game.tapKey(OIS::KC_RETURN);
    ASSERT_TRUE(game.runUntil([&] { return session->menuPhase == MENU_TITLE_PROMPT; }, 120));
    game.runFramesDrawingLast(30);
    {
        const testsupport::Screenshot shot = game.screenshot();
        EXPECT_FALSE(shot.at(5, 5).near(Rgb{0, 0, 0}, 12)) << "the map shows behind the prompt";
        const MyGUI::IntCoord p = menu->titlePrompt->getAbsoluteCoord();
        EXPECT_GT(shot.countNear(Rgb{255, 255, 255}, p.left, p.top, p.width, p.height, 120), 50);
    }

    // The prompt leads to an empty profile list; "Create" opens the name entry.
    game.tapKey(OIS::KC_RETURN);
    ASSERT_EQ(session->menuPhase, MENU_PROFILES);
    Priget_ProfileLoad* profiles = menu->profilePanel;
    game.runFrames(20);
    EXPECT_EQ(profiles->profileList->getItemCount(), 0u);
    EXPECT_FALSE(profiles->loadButton->getEnabled());
    game.clickWidget(profiles->createButton);
    ASSERT_TRUE(profiles->entryPanel->getVisible());
    game.clickWidget(profiles->nameEdit);
    game.moveMouseTo(5, 5);
    game.typeText("Pilot");
    EXPECT_EQ(profiles->nameEdit->getOnlyText().asUTF8(), "Pilot");
    game.clickWidget(profiles->entryCreateButton);
    ASSERT_EQ(session->menuPhase, MENU_MAIN);
    EXPECT_EQ(session->profileName, "Pilot");
    EXPECT_TRUE(std::filesystem::exists(game.tree().path("Saves/Pilot_Game.ZVP")));

    // The main menu starts on its first item, and the keys move it once the pointer has left
    // the button it clicked.
    EXPECT_EQ(session->selectedIndex, 0u);
    game.moveMouseTo(5, 5);
    game.frame();
    game.tapKey(OIS::KC_DOWN);
    EXPECT_EQ(session->selectedIndex, 1u);
    game.tapKey(OIS::KC_UP);
    EXPECT_EQ(session->selectedIndex, 0u);

    // The half-black frame over the map and the items' captions.
    game.runFramesDrawingLast(70);
    Priget_Menu_MainMenu* mainMenu = menu->mainMenu;
    const testsupport::Screenshot shot = game.screenshot();
    const MyGUI::IntCoord frame = mainMenu->mainFrame()->getAbsoluteCoord();
    const MyGUI::IntCoord item = mainMenu->item(7)->getAbsoluteCoord();
    // Beside the items the frame halves the map's brightness.
    const int y = item.top + item.height + 4;
    const Rgb inFrame = shot.at(frame.left + 2, y);
    const Rgb outside = shot.at(frame.left - 40, y);
    EXPECT_LT(brightness(inFrame), brightness(outside) * 3 / 4) << inFrame << " vs " << outside;
    EXPECT_GT(brightness(inFrame), brightness(outside) / 5) << inFrame << " vs " << outside;
    // "Options", not the current item: light grey letters.
    EXPECT_GT(shot.countNear(Rgb{217, 217, 217}, item.left, item.top, item.width, item.height, 30), 30);

    // Escape leads back to the profile screen, where the new profile is listed; "Quit", "Yes".
    game.tapKey(OIS::KC_ESCAPE);
    ASSERT_EQ(session->menuPhase, MENU_PROFILES);
    game.runFrames(20);
    game.clickWidget(profiles->quitButton);
    ASSERT_EQ(session->menuPhase, MENU_QUIT_BOX);
    ASSERT_TRUE(mainMenu->quitBox()->getVisible());
    game.runFrames(5);
    const MyGUI::IntCoord yes = mainMenu->quitYes()->getAbsoluteCoord();
    game.moveMouseTo(yes.left + yes.width / 2, yes.top + yes.height / 2);
    game.frame();
    game.mouseDown();
    game.frame();
    game.mouseUp();
    EXPECT_TRUE(game.frame());
    EXPECT_FALSE(game.frame());
    EXPECT_TRUE(game.loopEnded());
}

// The window made larger or smaller by the player (through the window manager): the menu is laid
// out for the new size as if the game had started at it: its buttons centred and drawn at their
// own size, not stretched, and the scene seen in the window's proportions.
TEST(TitleMenuInGame, TheMenuFollowsTheWindowToANewSize)
{
    struct Case {
        unsigned fromW, fromH, toW, toH;
    };
    const Case cases[] = {{800, 600, 1280, 1024}, {1280, 1024, 800, 600}, {800, 600, 1000, 640}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fromW << "x" << c.fromH << " -> " << c.toW << "x" << c.toH);
        testsupport::HarnessOptions options;
        options.width = c.fromW;
        options.height = c.fromH;
        GameHarness game(options);
        game.setDrawEvery(kDrawOnlyWhenAsked);
        ASSERT_TRUE(game.enterMainMenu());
        game.runFrames(70);  // the menu's intro
        unsigned long window = 0;
        game.window()->getCustomAttribute("WINDOW", &window);
        ASSERT_TRUE(testsupport::resizeWindow(window, c.toW, c.toH));
        ASSERT_TRUE(game.runUntil([&] { return game.window()->getWidth() == c.toW && game.window()->getHeight() == c.toH; },
                                  120));
        // A frame drawn alone just after the resize shows nothing yet: these three are all drawn.
        game.setDrawEvery(1);
        game.runFrames(3);
        game.setDrawEvery(kDrawOnlyWhenAsked);

        const int W = static_cast<int>(c.toW), H = static_cast<int>(c.toH);
        const MyGUI::IntSize view = MyGUI::RenderManager::getInstance().getViewSize();
        EXPECT_EQ(view.width, W);
        EXPECT_EQ(view.height, H);
        Ogre::Camera* camera = game.window()->getViewport(0)->getCamera();
        EXPECT_NEAR(camera->getAspectRatio(), float(W) / float(H), 1e-3f);

        // The first button's light border, read off the picture along its middle row: where its
        // frame is centred on the new view, 164 pixels wide.
        auto* menu = game.stateAs<GS_Menu>();
        ASSERT_NE(menu, nullptr);
        const testsupport::Screenshot shot = game.screenshot();
        keepShot(shot, "menu_resized_" + std::to_string(W) + "x" + std::to_string(H));
        const int logoTop = static_cast<int>(0.11f * float(H) - 100.0f);
        const int buttonLeft = (W - 180) / 2 + 8, buttonTop = logoTop + 190 + 8;
        const int row = buttonTop + 16;
        // Inside the main frame (dark over the scene) only the button's border is that light.
        const int frameLeft = (W - 180) / 2;
        int first = -1, last = -1;
        for (int x = frameLeft + 1; x < frameLeft + 179; ++x)
            if (shot.at(x, row).near(Rgb{200, 210, 230}, 24)) {
                if (first < 0)
                    first = x;
                last = x;
            }
        EXPECT_NEAR(first, buttonLeft, 1) << "the button's left edge";
        EXPECT_NEAR(last - first + 1, 164, 2) << "the button's width on screen";
        EXPECT_EQ(menu->mainMenu->item(0)->getAbsoluteLeft(), buttonLeft);
        EXPECT_EQ(menu->mainMenu->item(0)->getAbsoluteTop(), buttonTop);
        // The pointer still picks the buttons where they are drawn.
        game.clickWidget(menu->mainMenu->item(7));  // "Options"
        EXPECT_TRUE(game.runUntil([&] { return game.stateAs<GS_Menu>() == nullptr; }, 10));
    }
}

// The badge of a mode never played carries no word: the same starburst on the corner of the
// button in every language, with no white lettering in it.
TEST(TitleMenuInGame, TheNewBadgeReadsTheSameInEveryLanguage)
{
    std::vector<Rgb> badges[2];
    for (uint32_t language : {0u, 1u}) {
        SCOPED_TRACE(testing::Message() << "language " << language);
        testsupport::HarnessOptions options;
        options.adjustSettings = [language](GameSettings& s) { s.Language = language; };
        GameHarness game(options);
        game.setDrawEvery(kDrawOnlyWhenAsked);
        ASSERT_TRUE(game.enterMainMenu());
        game.runFramesDrawingLast(70);
        auto* menu = game.stateAs<GS_Menu>();
        ASSERT_NE(menu, nullptr);
        MyGUI::Widget* marker = menu->mainMenu->marker(0);  // Arcade, never played
        ASSERT_TRUE(marker->getVisible());
        ASSERT_GT(marker->getAlpha(), 0.9f);
        const testsupport::Screenshot shot = game.screenshot();
        keepShot(shot, "menu_badge_language_" + std::to_string(language));
        const MyGUI::IntCoord c = marker->getAbsoluteCoord();
        int orange = 0, white = 0;
        for (int y = c.top; y < c.top + 14; ++y)
            for (int x = c.left; x < c.left + 14; ++x) {
                const Rgb p = shot.at(x, y);
                if (p.r > 200 && p.g > 40 && p.g < 140 && p.b < 80)
                    ++orange;
                if (p.r > 235 && p.g > 235 && p.b > 235)
                    ++white;
            }
        EXPECT_GT(orange, 40) << "the badge shows";
        EXPECT_EQ(white, 0) << "white lettering in the badge";
        // Its opaque middle, to compare between the languages.
        for (int y = c.top + 4; y < c.top + 10; ++y)
            for (int x = c.left + 4; x < c.left + 10; ++x)
                badges[language].push_back(shot.at(x, y));
    }
    ASSERT_EQ(badges[0].size(), badges[1].size());
    for (size_t i = 0; i < badges[0].size(); ++i)
        EXPECT_TRUE(badges[0][i].near(badges[1][i], 8)) << i << ": " << badges[0][i] << " vs " << badges[1][i];
}

// Every mode open, as a seasoned player has them, in every language: each caption, the longest
// ones included, keeps clear of its button's edges on screen.
TEST(TitleMenuInGame, EveryModeCaptionKeepsClearOfItsButtonsEdges)
{
    for (uint32_t language : {0u, 1u}) {
        SCOPED_TRACE(testing::Message() << "language " << language);
        testsupport::HarnessOptions options;
        options.adjustSettings = [language](GameSettings& s) { s.Language = language; };
        GameHarness game(options);
        game.setDrawEvery(kDrawOnlyWhenAsked);
        ASSERT_TRUE(game.enterMainMenu());
        auto* menu = game.stateAs<GS_Menu>();
        ASSERT_NE(menu, nullptr);
        for (uint32_t m = 0; m < 6; ++m)
            if (GameModeDef* def = const_cast<GameModeDef*>(game.session()->profile->getMode(m)))
                def->locked = 0;
        menu->mainMenu->reset();
        game.moveMouseTo(5, 5);
        game.runFramesDrawingLast(70);
        const testsupport::Screenshot shot = game.screenshot();
        keepShot(shot, "menu_all_modes_language_" + std::to_string(language));
        for (int i = 0; i < Priget_Menu_MainMenu::kItemCount; ++i) {
            MyGUI::Button* item = menu->mainMenu->item(i);
            if (!item->getVisible())
                continue;
            SCOPED_TRACE(item->getCaption().asUTF8());
            const MyGUI::IntCoord c = item->getAbsoluteCoord();
            const testsupport::TextRect text = testsupport::drawnText(item);
            ASSERT_FALSE(text.empty());
            EXPECT_GE(text.left - c.left, 8);
            EXPECT_GE(c.right() - (text.left + text.width), 8);
            // On screen: no caption ink (the yellow of the chosen item, the light grey of the
            // others; the button's bluish border is neither) in the eight columns inside either
            // edge.
            // The left side is read below the badge on the button's corner.
            int ink = 0;
            for (int y = c.top + 3; y < c.bottom() - 3; ++y)
                for (int d = 0; d < 8; ++d)
                    for (int x : {c.left + d, c.right() - 1 - d}) {
                        if (x < c.left + 8 && y < c.top + 11)
                            continue;
                        const Rgb p = shot.at(x, y);
                        if ((p.r > 200 && p.g > 170 && p.b < 120) || (p.r > 180 && std::abs(p.r - p.b) < 15))
                            ++ink;
                    }
            EXPECT_EQ(ink, 0);
        }
    }
}

}  // namespace title_menu_in_game
