// The whole game, in process under Xvfb, with a damaged game table: the campaign catalogue's
// shipped stand-in gives the challenge screens of a good table and a playable challenge, and a
// damaged play-settings file is told once per start, however many plays follow.
#include "core/CampaignData.h"
#include "core/GamePlayData.h"
#include "core/GameSession.h"
#include "play/GS_PlayOnly.h"
#include "screens/GS_ListChall.h"
#include "screens/GS_Menu.h"
#include "screens/Priget_LCH_SelTier.h"
#include "screens/Priget_Menu_MainMenu.h"
#include "support/GameHarness.h"
#include "support/PlayTestSupport.h"
#include "support/ShippedCatalogue.h"
#include "support/StderrCapture.h"
#include "support/TestSupport.h"

#include <MyGUI.h>
#include <OgreConfigFile.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace damaged_tables_in_game {

using testsupport::GameHarness;
using testsupport::HarnessOptions;
using testsupport::occurrences;
namespace fs = std::filesystem;

using testsupport::chooseMenuItem;

namespace {

// Every visible caption on the screen, each with its place in the widget tree.
void collectCaptions(MyGUI::Widget* w, const std::string& place, std::vector<std::string>& out)
{
    if (!w->getInheritedVisible())
        return;
    if (auto* text = w->castType<MyGUI::TextBox>(false))
        out.push_back(place + " " + text->getCaption().asUTF8());
    for (size_t i = 0; i < w->getChildCount(); ++i)
        collectCaptions(w->getChildAt(i), place + "." + std::to_string(i), out);
}

std::vector<std::string> screenCaptions()
{
    std::vector<std::string> out;
    size_t i = 0;
    for (MyGUI::EnumeratorWidgetPtr roots = MyGUI::Gui::getInstance().getEnumerator(); roots.next(); ++i)
        collectCaptions(roots.current(), std::to_string(i), out);
    return out;
}

struct ChallengeScreen {
    std::vector<std::string> captions;
    std::optional<testsupport::Screenshot> shot;
    std::string terminal;
    bool played = false;
};

// From the title to the challenge list (its captions and picture), back to the title and in
// again, then the first challenge started, through its story into the play.
ChallengeScreen visitChallenges(const std::optional<std::vector<uint8_t>>& catalogue, const std::string& name)
{
    ChallengeScreen seen;
    HarnessOptions options;
    options.prepareTree = [&](const std::string& workDir) {
        const std::string path = workDir + "/" + CampaignData::cataloguePath();
        if (!catalogue)
            fs::remove(path);
        else
            testsupport::writeTextFile(path, std::string(catalogue->begin(), catalogue->end()));
    };
    testsupport::StderrCapture terminal;
    {
        GameHarness game(options);
        EXPECT_TRUE(game.enterMainMenu());
        // Only the list's first visit is looked at: the waits draw their last frame alone.
        for (int entry = 0; entry < 2; ++entry) {
            game.runFramesDrawingLast(70);  // the menu's intro
            game.clickWidget(game.stateAs<GS_Menu>()->mainMenu->item(6));  // "Challenge Mode"
            EXPECT_TRUE(game.runUntil([&] { return game.stateAs<GS_ListChall>() != nullptr; }, 5));
            if (!game.stateAs<GS_ListChall>())
                return seen;
            game.moveMouseTo(5, 5);
            game.runFramesDrawingLast(70);  // the fade from black
            if (entry == 1)
                break;
            game.stateAs<GS_ListChall>()->tierPanel->pulsePhase = 0.0f;
            game.frame();
            seen.captions = screenCaptions();
            seen.shot = game.screenshot();
            testsupport::keepShot(*seen.shot, "challenges_" + name);
            game.tapKey(OIS::KC_ESCAPE);
            EXPECT_TRUE(game.runUntil([&] { return game.stateAs<GS_Menu>() != nullptr; }, 5));
        }
        // Return starts the first challenge; Escape skips the briefing film, then the dialog.
        // Nothing of it is looked at: a frame drawn in ten.
        game.setDrawEvery(10);
        game.tapKey(OIS::KC_RETURN);
        game.runFrames(10);
        game.tapKey(OIS::KC_ESCAPE);
        game.runFrames(3);
        game.tapKey(OIS::KC_ESCAPE);
        seen.played = game.runUntil([&] { return game.stateAs<GS_PlayOnly>() != nullptr; }, 30);
        EXPECT_FALSE(game.session()->levelName.empty());
    }
    seen.terminal = terminal.finish();
    return seen;
}

}  // namespace

// A refused catalogue, as reported (one negative upgrade factor) or gone, gives the challenge
// list exactly as a good one shows it, told once on the terminal; its first challenge plays.
TEST(DamagedTablesInGame, ChallengeScreensWithARefusedCatalogueAreThoseOfTheShippedOne)
{
    Ogre::ConfigFile source;
    source.load(testsupport::repoDataDir() + "/tables/GCampA.ini", "=", true);
    const std::string quoted = source.getSetting("Title_0", "Challenge_1_1");
    ASSERT_GT(quoted.size(), 2u);
    const std::string firstTitle = " " + quoted.substr(1, quoted.size() - 2);

    const ChallengeScreen good = visitChallenges(testsupport::shippedCatalogueWith("", "", ""), "good_table");
    ASSERT_TRUE(good.shot);
    EXPECT_TRUE(good.played);
    EXPECT_EQ(occurrences(good.terminal, "Campaign catalogue"), 0u) << good.terminal;
    // The first challenge's title, not the placeholders of an empty catalogue.
    EXPECT_EQ(std::count_if(good.captions.begin(), good.captions.end(),
                            [&](const std::string& c) {
                                return c.size() >= firstTitle.size() &&
                                       c.compare(c.size() - firstTitle.size(), firstTitle.size(), firstTitle) == 0;
                            }),
              2)
        << "the title and its shadow";

    const std::vector<uint8_t> negativeFactor = testsupport::shippedCatalogueWith("Upgrade_1_1", "ValueA", "-0.5");
    ASSERT_FALSE(negativeFactor.empty());
    struct Case {
        const char* what;
        std::optional<std::vector<uint8_t>> catalogue;
    };
    for (const Case& c : {Case{"negative_factor", negativeFactor}, Case{"missing", std::nullopt}}) {
        SCOPED_TRACE(c.what);
        const ChallengeScreen damaged = visitChallenges(c.catalogue, c.what);
        ASSERT_TRUE(damaged.shot);
        EXPECT_EQ(damaged.captions, good.captions);
        for (const char* placeholder : {" Title", " LOCKED", " 000"})
            for (const std::string& caption : damaged.captions)
                EXPECT_EQ(caption.find(placeholder), std::string::npos) << caption;
        // The same picture: the screen's animations run on the fixed frame time.
        const int w = damaged.shot->width(), h = damaged.shot->height();
        int changed = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                changed += good.shot->at(x, y).near(damaged.shot->at(x, y), 8) ? 0 : 1;
        EXPECT_LT(changed, w * h / 200) << "pixels that differ from the good table's screen";
        EXPECT_EQ(occurrences(damaged.terminal, "\n"), 1u) << damaged.terminal;
        EXPECT_EQ(occurrences(damaged.terminal, std::string(CampaignData::cataloguePath()) + "; shipped campaign in use"),
                  1u)
            << damaged.terminal;
        EXPECT_TRUE(damaged.played);
    }
}

// A damaged play-settings file is told once, at the start; the plays that follow read it no
// more, whether it is still damaged or gone. At 60 and at 15 frames a second.
TEST(DamagedTablesInGame, PlaySettingsAreToldOnceAndNotReadAgainByPlays)
{
    for (float frameTime : {1.0f / 60.0f, 1.0f / 15.0f}) {
        SCOPED_TRACE(std::to_string(std::lround(1.0f / frameTime)) + " fps");
        HarnessOptions options;
        options.frameTime = frameTime;
        options.prepareTree = [](const std::string& workDir) {
            const std::string path = workDir + "/" + GamePlayData::kSettingsPath;
            const std::string text = testsupport::readTextFile(path);
            testsupport::writeTextFile(path, text.substr(0, text.size() / 2));
        };
        testsupport::StderrCapture terminal;
        std::string log;
        {
            GameHarness game(options);
            ASSERT_TRUE(game.enterMainMenu());
            // Gone after the start: a play that read it would say so.
            fs::remove(GamePlayData::kSettingsPath);
            // What is checked is told in words, not shown: a frame drawn each second.
            game.setDrawEvery(static_cast<int>(std::lround(1.0f / frameTime)));
            for (int play = 0; play < 3; ++play) {
                SCOPED_TRACE(play);
                game.runFrames(static_cast<int>(0.5f / frameTime));
                chooseMenuItem(game, 0);
                auto* state = game.stateAs<GS_PlayOnly>();
                ASSERT_NE(state, nullptr);
                game.runFrames(3);
                ASSERT_TRUE(game.runUntil([&] { return state->playData->playPhase == PLAYPHASE_PLAYING; }, 400));
                game.tapKey(OIS::KC_ESCAPE);
                ASSERT_EQ(state->paused, 1);
                game.tapKey(OIS::KC_DOWN);
                game.tapKey(OIS::KC_DOWN);
                game.tapKey(OIS::KC_RETURN);
                ASSERT_TRUE(game.runUntil([&] { return game.stateAs<GS_Menu>() != nullptr; }, 200));
            }
            log = testsupport::readTextFile("Ogre.log");
        }
        const std::string told = terminal.finish();
        EXPECT_EQ(occurrences(log, "Play settings"), 1u);
        EXPECT_EQ(occurrences(log, "Play settings damaged: " + std::string(GamePlayData::kSettingsPath)), 1u);
        EXPECT_EQ(occurrences(told, "Play settings"), 1u) << told;
    }
}

}  // namespace damaged_tables_in_game
