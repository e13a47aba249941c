// The menus' panels after the window changed size (run under Xvfb): laid out as if they had been
// built at the new size.
#include "screens/Priget_LCH_Garage.h"
#include "screens/Priget_LCH_SelTier.h"

#include "ChallengeFixture.h"
#include "core/CampaignData.h"
#include "core/GameSession.h"
#include "screens/GS_Menu.h"
#include "screens/GS_Options.h"
#include "screens/Priget_Menu_MainMenu.h"
#include "screens/Priget_OptionsControl.h"
#include "screens/Priget_OptionsDisplay.h"
#include "screens/Priget_OptionsMenu.h"
#include "screens/Priget_OptionsSound.h"
#include "support/GameHarness.h"
#include "support/PanelTestBed.h"
#include "support/SameLayout.h"
#include "support/WindowClose.h"

#include <MyGUI.h>
#include <Ogre.h>
#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

namespace {

// Builds the panel at the view size of the moment, then runs one frame of it.
template <class Panel>
std::unique_ptr<Panel> buildAndRun(testsupport::PanelTestBed& bed)
{
    auto panel = std::make_unique<Panel>(bed.session(), bed.gui(), bed.sounds());
    if constexpr (std::is_same_v<Panel, Priget_LCH_Garage>)
        panel->update(0.0f);
    else
        panel->update(0.0f, &bed.keyboard(), &bed.joystick(), &bed.mouse());
    return panel;
}

template <class Panel>
void checkPanel(testsupport::PanelTestBed& bed, unsigned fromW, unsigned fromH, unsigned toW, unsigned toH)
{
    MyGUI::RenderManager& render = MyGUI::RenderManager::getInstance();
    render.setViewSize(static_cast<int>(fromW), static_cast<int>(fromH));
    const auto before = testsupport::rootWidgets(bed.gui());
    auto moved = buildAndRun<Panel>(bed);
    const auto movedRoots = testsupport::rootWidgetsSince(bed.gui(), before);
    render.setViewSize(static_cast<int>(toW), static_cast<int>(toH));
    if constexpr (std::is_same_v<Panel, Priget_LCH_Garage>)
        moved->update(0.0f);
    else
        moved->update(0.0f, &bed.keyboard(), &bed.joystick(), &bed.mouse());
    const auto withMoved = testsupport::rootWidgets(bed.gui());
    auto fresh = buildAndRun<Panel>(bed);
    const auto freshRoots = testsupport::rootWidgetsSince(bed.gui(), withMoved);
    EXPECT_GT(testsupport::expectSameLayout(movedRoots, freshRoots, "panel"), 10);
}

}  // namespace

// The tier list and the garage, each built at one size and run at another: the same as built
// there. 800 x 600 is a size of its own for the garage (its boxes sit a little further right),
// and a view beyond 1500 x 900 grows the tier list's picture.
TEST(ScreensFollowTheView, TheTierListAndTheGarageAreLaidOutForTheNewSize)
{
    testsupport::PanelTestBed bed(800, 600);
    CampaignData* campaign = challengefixture::loadCampaign(challengefixture::Catalogue{});
    ASSERT_TRUE(campaign->catalogueLoaded());
    bed.session()->campaign = campaign;  // the session's from now on
    struct Sizes {
        unsigned fromW, fromH, toW, toH;
    };
    for (const Sizes& s : {Sizes{800, 600, 1280, 1024}, Sizes{1024, 768, 800, 600}, Sizes{800, 600, 1920, 1080}}) {
        SCOPED_TRACE(testing::Message() << s.fromW << "x" << s.fromH << " -> " << s.toW << "x" << s.toH);
        {
            SCOPED_TRACE("tier list");
            checkPanel<Priget_LCH_SelTier>(bed, s.fromW, s.fromH, s.toW, s.toH);
        }
        {
            SCOPED_TRACE("garage");
            checkPanel<Priget_LCH_Garage>(bed, s.fromW, s.fromH, s.toW, s.toH);
        }
    }
    MyGUI::RenderManager::getInstance().setViewSize(800, 600);
}

// The options screen open while the player makes the window larger: its pages keep to the right
// edge and its backdrop fills the new view, as the screen opened at that size has them.
TEST(ScreensFollowTheView, TheOptionsScreenFollowsTheWindowToANewSize)
{
    testsupport::GameHarness game;
    ASSERT_TRUE(game.enterMainMenu());
    game.runFrames(70);
    auto* menu = game.stateAs<GS_Menu>();
    ASSERT_NE(menu, nullptr);
    game.clickWidget(menu->mainMenu->item(7));  // "Options"
    ASSERT_TRUE(game.runUntil([&] { return game.stateAs<GS_Options>() != nullptr; }, 120));
    game.runFrames(10);

    unsigned long window = 0;
    game.window()->getCustomAttribute("WINDOW", &window);
    ASSERT_TRUE(testsupport::resizeWindow(window, 1280, 1024));
    ASSERT_TRUE(game.runUntil([&] { return game.window()->getWidth() == 1280 && game.window()->getHeight() == 1024; },
                              120));
    game.runFrames(3);
    auto* options = game.stateAs<GS_Options>();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->optionsMenu->background->getAbsoluteCoord(), MyGUI::IntCoord(0, 0, 1280, 1024));
    EXPECT_EQ(options->displayPage->mainPanel->getAbsoluteLeft(), 1280 - 344);
    EXPECT_EQ(options->displayPage->advancedPanel->getAbsoluteLeft(), 1280 - 304);
    EXPECT_EQ(options->displayPage->modalBlocker->getAbsoluteCoord(), MyGUI::IntCoord(0, 0, 1280, 1024));
    testsupport::keepShot(game.screenshot(), "options_resized_1280x1024");
}
