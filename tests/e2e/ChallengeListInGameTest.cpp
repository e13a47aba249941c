// The challenge list in the whole game: from the title menu to the list, a purchase in the garage
// and the start of the first challenge, whose intro plays before the play.
#include "core/CampaignData.h"
#include "core/GameSession.h"
#include "core/GameSettings.h"
#include "core/PlayerProfile.h"
#include "cutscenes/GS_Cutscene.h"
#include "platform/TextConversion.h"
#include "play/GS_PlayOnly.h"
#include "screens/GS_ListChall.h"
#include "screens/GS_Menu.h"
#include "screens/Priget_LCH_Garage.h"
#include "screens/Priget_LCH_SelTier.h"
#include "screens/Priget_Menu_MainMenu.h"
#include "play/Priget_PlayPause.h"
#include "support/CampaignWalker.h"
#include "support/GameHarness.h"
#include "support/LayoutCheck.h"

#include <MyGUI.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

namespace challenge_list_in_game {

using testsupport::GameHarness;
using testsupport::Rgb;

using testsupport::keepShot;

namespace {

const Rgb kOrange{255, 128, 0};

std::string caption(const MyGUI::TextBox* text) { return text->getCaption().asUTF8(); }

}  // namespace

TEST(ChallengeListInGame, GarageBuysATurretLevelThenTheFirstChallengeStartsWithItsIntro)
{
    GameHarness game;
    ASSERT_TRUE(game.enterMainMenu());
    game.runFramesDrawingLast(70);  // the menu's intro
    game.clickWidget(game.stateAs<GS_Menu>()->mainMenu->item(6));  // "Challenge Mode"
    ASSERT_TRUE(game.runUntil([&] { return game.stateAs<GS_ListChall>() != nullptr; }, 5));
    GS_ListChall* list = game.stateAs<GS_ListChall>();
    Priget_LCH_SelTier* tiers = list->tierPanel;
    CampaignData* campaign = game.session()->campaign;
    ASSERT_NE(campaign, nullptr);
    ASSERT_GT(campaign->getTierCount(), 0u);
    game.moveMouseTo(5, 5);
    game.runFramesDrawingLast(70);  // the fade from black

    // Tier 1's tab in orange, the info box of challenge 1 - 1 with its orange heading, and the
    // selected row's orange rim (taken at the top of its pulse).
    {
        tiers->pulsePhase = 0.0f;
        game.frame();
        const testsupport::Screenshot shot = game.screenshot();
        keepShot(shot, "challenge_list");
        const MyGUI::IntCoord tab = tiers->tierTabs[0].background->getAbsoluteCoord();
        EXPECT_GT(shot.countNear(kOrange, tab.left, tab.top, tab.width, tab.height, 10), tab.width * tab.height / 2);
        ASSERT_TRUE(tiers->infoBox->getVisible());
        EXPECT_EQ(tiers->infoHeading.text->getCaption().asUTF8(), "Challenge: 1 - 1");
        const MyGUI::IntCoord heading = tiers->infoHeading.text->getAbsoluteCoord();
        EXPECT_GT(shot.countNear(kOrange, heading.left, heading.top, heading.width, heading.height, 40), 30);
        const MyGUI::IntCoord info = tiers->infoBox->getAbsoluteCoord();
        const Rgb inBox = shot.at(info.right() - 4, info.bottom() - 4);
        const Rgb outside = shot.at(info.right() + 6, info.bottom() - 4);
        EXPECT_LT(inBox.r + inBox.g + inBox.b, outside.r + outside.g + outside.b) << inBox << " vs " << outside;
        ASSERT_GE(tiers->rows.size(), 2u);
        const MyGUI::IntCoord selected = tiers->rows[0].panel->getAbsoluteCoord();
        const MyGUI::IntCoord other = tiers->rows[1].panel->getAbsoluteCoord();
        // Every row's number has an orange copy; only the selected one has the rim.
        EXPECT_GT(shot.countNear(kOrange, selected.left, selected.top, selected.width, selected.height, 40), 100);
        EXPECT_LT(shot.countNear(kOrange, other.left, other.top, other.width, other.height, 40), 30);
    }

    // The kudos chord, then a turret level bought in the garage.
    for (OIS::KeyCode k : {OIS::KC_LCONTROL, OIS::KC_F11, OIS::KC_W})
        game.press(k);
    game.runFrames(3);
    for (OIS::KeyCode k : {OIS::KC_LCONTROL, OIS::KC_F11, OIS::KC_W})
        game.release(k);
    game.frame();
    ASSERT_EQ(campaign->pointsEarned, 1000u);
    EXPECT_EQ(caption(tiers->kudosNumber), "1000");
    // The chord's W is also the panel's Up: it went a tier up; tier 1's tab brings it back.
    EXPECT_EQ(tiers->selectedTier, 2u);
    game.clickWidget(tiers->tierTabs[0].overlay);
    ASSERT_EQ(tiers->selectedTier, 1u);

    game.clickWidget(tiers->garageButton);
    ASSERT_EQ(game.session()->menuPhase, 1u);
    Priget_LCH_Garage* garage = list->garagePanel;
    const GarageItemWidgets& turret1 = garage->turretItems[0];
    game.clickWidget(turret1.frame);
    const uint32_t price = campaign->getUpgrade(0, 0)->price;
    ASSERT_LE(price, 1000u);
    EXPECT_EQ(caption(garage->usedValue.text), "0");
    EXPECT_EQ(caption(garage->availableValue.text), "1000");
    EXPECT_NE(caption(garage->costValue.text), "---");
    EXPECT_FALSE(campaign->getUpgrade(0, 0)->bought);
    EXPECT_LT(turret1.image->getAlpha(), 1.0f);
    ASSERT_TRUE(garage->buyButton->getEnabled());
    game.clickWidget(garage->buyButton);
    EXPECT_TRUE(campaign->getUpgrade(0, 0)->bought);
    EXPECT_EQ(caption(garage->usedValue.text), std::to_string(price));
    EXPECT_EQ(caption(garage->availableValue.text), std::to_string(1000 - price));
    EXPECT_EQ(caption(garage->costValue.text), "Already bought");
    EXPECT_FALSE(garage->buyButton->getEnabled());
    EXPECT_EQ(turret1.image->getAlpha(), 1.0f);
    game.moveMouseTo(5, 5);
    game.runFramesDrawingLast(20);
    keepShot(game.screenshot(), "garage_bought");

    // Back to the challenges; "Start Challenge" on tier 1, challenge 1: its intro, then the play.
    game.clickWidget(tiers->challengesButton);
    ASSERT_EQ(game.session()->menuPhase, 0u);
    ASSERT_EQ(tiers->selectedTier, 1u);
    ASSERT_EQ(tiers->selectedChallenge, 1u);
    ASSERT_TRUE(tiers->startButton->getEnabled());
    game.clickWidget(tiers->startButton);
    auto* cutscene = game.stateAs<GS_Cutscene>();
    ASSERT_NE(cutscene, nullptr);
    EXPECT_EQ(cutscene->nextStateId, static_cast<uint32_t>(GAMESTATE_PLAY));
    EXPECT_EQ(cutscene->name, "Cs_FirstContact_In");
    EXPECT_EQ(game.session()->selectedTier, 0u);
    EXPECT_EQ(game.session()->selectedChallenge, 0u);
    EXPECT_EQ(campaign->getChallenge(0, 0)->timesStarted, 1u);
    // Escape skips the briefing film, then the dialog scene.
    game.runFrames(10);
    game.tapKey(OIS::KC_ESCAPE);
    game.runFrames(3);
    game.tapKey(OIS::KC_ESCAPE);
    EXPECT_TRUE(game.runUntil([&] { return game.stateAs<GS_PlayOnly>() != nullptr; }, 5));
}

// The backdrop picture with its ringed moon, at the smallest and a taller view: it covers the
// view in its own proportions, so the moon's disc is as wide as it is tall on screen.
TEST(ChallengeListInGame, TheBackdropKeepsItsShapeAtEverySize)
{
    struct Size {
        unsigned w, h;
    };
    for (const Size size : {Size{800, 600}, Size{1280, 1024}}) {
        SCOPED_TRACE(testing::Message() << size.w << "x" << size.h);
        testsupport::HarnessOptions options;
        options.width = size.w;
        options.height = size.h;
        GameHarness game(options);
        ASSERT_TRUE(game.enterMainMenu());
        game.runFramesDrawingLast(70);
        game.clickWidget(game.stateAs<GS_Menu>()->mainMenu->item(6));  // "Challenge Mode"
        ASSERT_TRUE(game.runUntil([&] { return game.stateAs<GS_ListChall>() != nullptr; }, 5));
        Priget_LCH_SelTier* tiers = game.stateAs<GS_ListChall>()->tierPanel;
        game.moveMouseTo(5, 5);
        game.runFramesDrawingLast(70);
        const testsupport::Screenshot shot = game.screenshot();
        keepShot(shot, "challenge_backdrop_" + std::to_string(size.w) + "x" + std::to_string(size.h));

        const MyGUI::IntCoord picture = tiers->backgroundImage->getAbsoluteCoord();
        EXPECT_NEAR(double(picture.width) / picture.height, 1500.0 / 900.0, 0.01);
        EXPECT_LE(picture.left, 0);
        EXPECT_LE(picture.top, 0);
        EXPECT_GE(picture.right(), int(size.w));
        EXPECT_GE(picture.bottom(), int(size.h));

        // A view up to 1500 x 900 shows the picture as it is, cut at the edges (at 800 x 600 the
        // info box lies over the moon); a taller one shows it grown.
        if (size.w <= 1500 && size.h <= 900) {
            EXPECT_EQ(picture.width, 1500);
            continue;
        }
        // The moon: a disc of radius 45 about (1010, 330) of the 1500 x 900 picture, lighter than
        // the sky beside it. Along its row and its column the lighter run has the same length.
        const double sx = picture.width / 1500.0, sy = picture.height / 900.0;
        const int cx = picture.left + int(1010 * sx), cy = picture.top + int(330 * sy);
        const auto light = [&](int x, int y) {
            const Rgb p = shot.at(x, y), edge = shot.at(cx + int(100 * sx), y);
            return p.r + p.g + p.b > edge.r + edge.g + edge.b + 30;
        };
        int across = 0, down = 0;
        for (int d = -int(60 * sx); d <= int(60 * sx); ++d)
            across += light(cx + d, cy) ? 1 : 0;
        for (int d = -int(60 * sy); d <= int(60 * sy); ++d)
            down += light(cx, cy + d) ? 1 : 0;
        EXPECT_GT(across, 40) << "the moon shows";
        EXPECT_NEAR(across, down, 4) << "the moon's disc is " << across << " wide and " << down << " tall";
    }
}

namespace {

struct Face {
    int bluish = 0;  // pixels whose blue stands well above their red
    int grey = 0;    // pixels with no tint
    int samples = 0;
};

// The band of a button's face above its caption, inside its border.
Face faceOf(const testsupport::Screenshot& shot, const MyGUI::Widget* button)
{
    const MyGUI::IntCoord c = button->getAbsoluteCoord();
    Face f;
    for (int y = c.top + 2; y < c.top + 6; ++y)
        for (int x = c.left + 8; x < c.right() - 8; ++x) {
            const Rgb p = shot.at(x, y);
            ++f.samples;
            if (p.b - p.r > 20)
                ++f.bluish;
            else if (std::abs(p.b - p.r) < 10 && std::abs(p.g - p.r) < 10)
                ++f.grey;
        }
    return f;
}

// The share of a caption's drawn rectangle that shows in full white.
double whiteShare(const testsupport::Screenshot& shot, const MyGUI::Widget* text)
{
    const testsupport::TextRect r = testsupport::drawnText(text);
    if (r.empty())
        return 0.0;
    const int white = shot.countWhere(r.left, r.top, r.width, r.height,
                                      [](const Rgb& p) { return p.r > 220 && p.g > 220 && p.b > 220; });
    return double(white) / (r.width * r.height);
}

}  // namespace

// The garage as the player opens it from the challenge list, in both languages and at both
// sizes: the buttons that cannot be pressed ("Garage" while in it, "Buy" with nothing to spend)
// wear the grey disabled face, not the blue one of those that can, and the first label of each
// box is as white as the others (its shadow lies behind it, not over it).
TEST(ChallengeListInGame, GarageLabelsAndDisabledButtonsReadClearly)
{
    struct Case {
        unsigned w, h;
        uint32_t language;
    };
    for (const Case c : {Case{800, 600, 0}, Case{1280, 1024, 1}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " language " << c.language);
        testsupport::HarnessOptions options;
        options.width = c.w;
        options.height = c.h;
        options.adjustSettings = [c](GameSettings& s) { s.Language = c.language; };
        GameHarness game(options);
        ASSERT_TRUE(game.enterMainMenu());
        game.runFramesDrawingLast(70);
        game.clickWidget(game.stateAs<GS_Menu>()->mainMenu->item(6));  // "Challenge Mode"
        ASSERT_TRUE(game.runUntil([&] { return game.stateAs<GS_ListChall>() != nullptr; }, 5));
        GS_ListChall* list = game.stateAs<GS_ListChall>();
        game.moveMouseTo(5, 5);
        game.runFramesDrawingLast(70);
        game.clickWidget(list->tierPanel->garageButton);
        ASSERT_EQ(game.session()->menuPhase, 1u);
        Priget_LCH_Garage* garage = list->garagePanel;
        game.clickWidget(garage->turretItems[0].frame);
        game.moveMouseTo(5, 5);
        game.runFramesDrawingLast(30);
        ASSERT_FALSE(list->tierPanel->garageButton->getEnabled());
        ASSERT_TRUE(list->tierPanel->challengesButton->getEnabled());
        ASSERT_FALSE(garage->buyButton->getEnabled()) << "a new profile has no kudos to spend";

        const testsupport::Screenshot shot = game.screenshot();
        keepShot(shot, "garage_" + std::to_string(c.w) + "x" + std::to_string(c.h) + "_" + std::to_string(c.language));
        const Face enabled = faceOf(shot, list->tierPanel->challengesButton);
        EXPECT_GT(enabled.bluish, enabled.samples * 3 / 4) << "an enabled button wears the blue face";
        for (const MyGUI::Widget* disabled : {static_cast<MyGUI::Widget*>(list->tierPanel->garageButton),
                                              static_cast<MyGUI::Widget*>(garage->buyButton)}) {
            const Face f = faceOf(shot, disabled);
            EXPECT_LT(f.bluish, f.samples / 10) << disabled->getName() << " looks like a button that can be pressed";
            EXPECT_GT(f.grey, f.samples * 3 / 4) << disabled->getName();
        }

        const double reference = whiteShare(shot, garage->availableLabel.text);
        EXPECT_GT(reference, 0.15);
        for (const GarageText* label : {&garage->usedLabel, &garage->weaponsLabel, &garage->costLabel}) {
            SCOPED_TRACE(label->text->getCaption().asUTF8());
            EXPECT_GT(whiteShare(shot, label->text), 0.7 * reference);
        }
    }
}

// At the smallest window, every shop item's help line, typed out in full in each language, ends
// before the cogs turning at the bottom right of the challenge screen (which stay over the
// garage), with a margin before their backdrop. Measured with the caption's own font as the GUI
// lays the line out, so a text grown too long again shows here.
TEST(ChallengeListInGame, GarageHelpLinesEndBeforeTheCogsAt800x600)
{
    constexpr int kMargin = 8;
    for (const uint32_t language : {0u, 1u}) {
        SCOPED_TRACE(testing::Message() << "language " << language);
        testsupport::HarnessOptions options;
        options.width = 800;
        options.height = 600;
        options.adjustSettings = [language](GameSettings& s) { s.Language = language; };
        GameHarness game(options);
        ASSERT_EQ(MyGUI::RenderManager::getInstance().getViewSize(), MyGUI::IntSize(800, 600));
        ASSERT_TRUE(game.enterMainMenu());
        testsupport::CampaignWalker walker(game, options.frameTime);
        ASSERT_TRUE(walker.openChallengeList());
        GS_ListChall* list = game.stateAs<GS_ListChall>();
        Priget_LCH_SelTier* tiers = list->tierPanel;
        Priget_LCH_Garage* garage = list->garagePanel;
        const CampaignData* campaign = game.session()->campaign;
        ASSERT_NE(campaign, nullptr);
        ASSERT_TRUE(walker.clickShown(tiers->garageButton));
        ASSERT_EQ(game.session()->menuPhase, 1u);

        // Where the cogs begin: the leftmost of their backdrop and pictures, all on screen.
        int cogLeft = std::numeric_limits<int>::max();
        for (const MyGUI::Widget* w : {tiers->cogBackdrop, static_cast<MyGUI::Widget*>(tiers->cogImage1),
                                       static_cast<MyGUI::Widget*>(tiers->cogImage2)}) {
            ASSERT_TRUE(w->getInheritedVisible()) << "the cogs show over the garage";
            cogLeft = std::min(cogLeft, w->getAbsoluteLeft());
        }
        const MyGUI::IntCoord line = garage->captionWidget->getAbsoluteCoord();
        // The line shares the cogs' rows: were it lower or higher, it could not run into them.
        ASSERT_LT(line.top, tiers->cogBackdrop->getAbsoluteCoord().bottom());
        ASSERT_GT(line.bottom(), tiers->cogBackdrop->getAbsoluteTop());

        struct Widest {
            int right = 0;
            uint32_t group = 0, item = 0;
        } widest;
        for (uint32_t group = SHOP_TURRET; group <= SHOP_WEAPONS; ++group)
            for (uint32_t item = 0; item < (group == SHOP_WEAPONS ? 5u : 3u); ++item) {
                const std::string text = campaign->getShopItemText(group, item, language);
                SCOPED_TRACE(toUTFString(text).asUTF8());
                ASSERT_FALSE(text.empty()) << "group " << group << " item " << item;
                game.clickWidget(garage->item(group, item)->frame);
                ASSERT_TRUE(game.runUntil([&] { return garage->captionWidget->getCaption() == toUTFString(text); },
                                          600))
                    << "typed so far: " << caption(garage->captionWidget);
                const testsupport::TextRect drawn = testsupport::drawnText(garage->captionWidget);
                ASSERT_FALSE(drawn.empty());
                const int right = drawn.left + drawn.width;
                EXPECT_LE(right, cogLeft - kMargin)
                    << "the line runs from " << drawn.left << ", " << drawn.width << " wide; the cogs begin " << cogLeft;
                if (right > widest.right)
                    widest = {right, group, item};
            }

        // A look by eye at the widest line, typed out again.
        game.clickWidget(garage->item(widest.group, widest.item)->frame);
        game.moveMouseTo(5, 5);
        const std::string text = campaign->getShopItemText(widest.group, widest.item, language);
        ASSERT_TRUE(game.runUntil([&] { return garage->captionWidget->getCaption() == toUTFString(text); }, 600));
        keepShot(game.screenshot(), "garage_widest_help_800x600_" + std::to_string(language));
    }
}

namespace {

// The weapon box's frames as the screen shows them, watched frame by frame (the chosen frame
// pulses, so its colour shows at the top of a pulse): whether each frame's rim ever showed
// orange, ever showed white, and always showed dark.
struct FrameLook {
    bool orange = false, white = false, dark = true;
};

std::array<FrameLook, 6> watchWeaponFrames(GameHarness& game, float frameTime, Priget_LCH_SelTier* tiers,
                                          const std::string& shotName)
{
    std::array<FrameLook, 6> looks{};
    const auto orange = [](const Rgb& c) { return c.r > 150 && c.r > c.g + 50 && c.g > 40 && c.b < 60; };
    const auto white = [](const Rgb& c) { return std::min({c.r, c.g, c.b}) > 170; };
    bool kept = false;
    // At least half a second of frames; on until the chosen frame has shown, two seconds at most.
    for (float t = 0.0f; t < 2.0f; t += frameTime) {
        game.frame();
        const testsupport::Screenshot shot = game.screenshot();
        for (size_t i = 0; i < looks.size(); ++i) {
            const MyGUI::IntCoord c = tiers->weaponSlots[i].frame->getAbsoluteCoord();
            const Rgb rim = shot.at(c.left + 1, c.top + 1);
            looks[i].orange = looks[i].orange || orange(rim);
            looks[i].white = looks[i].white || white(rim);
            looks[i].dark = looks[i].dark && std::max({rim.r, rim.g, rim.b}) < 60;
        }
        const FrameLook& chosen = looks[tiers->weaponSlot];
        if (chosen.orange && !kept) {
            keepShot(shot, shotName);
            kept = true;
        }
        if (chosen.orange && t >= 0.5f)
            break;
    }
    return looks;
}

// Each frame as the choice and the purchases have it: only the chosen one orange, the others
// white when they can be chosen and dark when locked.
void expectFramesShowTheChoice(const std::array<FrameLook, 6>& looks, uint32_t chosen, const CampaignData* c)
{
    for (uint32_t i = 0; i < looks.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "weapon frame " << i << ", chosen " << chosen);
        if (i == chosen) {
            EXPECT_TRUE(looks[i].orange) << "the chosen frame never showed orange";
            continue;
        }
        EXPECT_FALSE(looks[i].orange) << "a frame not chosen showed orange";
        if (i == 0 || c->weaponUnlocked[i - 1])
            EXPECT_TRUE(looks[i].white);
        else
            EXPECT_TRUE(looks[i].dark);
    }
}

}  // namespace

// The weapon chosen in the challenge list keeps its orange frame whenever the list shows: after a
// visit to the garage (where the Mortar and the Plasma Lance are bought) and on arrival at the
// list from a play started with it. Mouse and keys only; at both sizes, at 60 and 15 frames a
// second.
TEST(ChallengeListInGame, TheChosenWeaponKeepsItsFrameWheneverTheListShows)
{
    struct Case {
        unsigned w, h;
        int fps;
    };
    for (const Case k : {Case{800, 600, 60}, Case{1280, 1024, 15}}) {
        SCOPED_TRACE(testing::Message() << k.w << "x" << k.h << " at " << k.fps << " fps");
        const std::string size = std::to_string(k.w) + "x" + std::to_string(k.h);
        testsupport::HarnessOptions options;
        options.width = k.w;
        options.height = k.h;
        options.frameTime = 1.0f / static_cast<float>(k.fps);
        GameHarness game(options);
        ASSERT_TRUE(game.enterMainMenu());
        {
            // A player with kudos for both dear weapons, past the story step that opens the shop.
            CampaignData saved("TcData", game.session()->profileName, game.session()->profile->getLanguageCount());
            saved.loadProgress();
            ASSERT_TRUE(saved.catalogueLoaded());
            saved.pointsEarned = 200;
            saved.stepReached = 2;
            ASSERT_TRUE(saved.saveProgress());
        }
        testsupport::CampaignWalker walker(game, options.frameTime);
        ASSERT_TRUE(walker.openChallengeList());
        GS_ListChall* list = game.stateAs<GS_ListChall>();
        Priget_LCH_SelTier* tiers = list->tierPanel;
        Priget_LCH_Garage* garage = list->garagePanel;
        CampaignData* campaign = game.session()->campaign;
        ASSERT_NE(campaign, nullptr);
        ASSERT_EQ(tiers->weaponSlot, 0u);
        const auto framesShowTheLance = [&](const std::string& shot) {
            expectFramesShowTheChoice(watchWeaponFrames(game, options.frameTime, tiers, shot + "_" + size), 5,
                                      game.session()->campaign);
        };

        // The Mortar and the Plasma Lance bought in the garage.
        ASSERT_TRUE(walker.clickShown(tiers->garageButton));
        for (uint32_t slot : {3u, 4u}) {
            ASSERT_TRUE(walker.clickShown(garage->weaponItems[slot].frame));
            ASSERT_TRUE(walker.clickShown(garage->buyButton));
            ASSERT_TRUE(campaign->weaponUnlocked[slot]) << "weapon " << slot + 1;
        }
        game.moveMouseTo(5, 5);
        game.runFrames(3);
        keepShot(game.screenshot(), "garage_weapons_" + size);

        // Back in the list, the lance chosen in the weapon box: its frame orange, "no weapon" white.
        ASSERT_TRUE(walker.clickShown(tiers->challengesButton));
        ASSERT_TRUE(walker.clickShown(tiers->weaponSlots[5].frame));
        ASSERT_EQ(tiers->weaponSlot, 5u);
        game.moveMouseTo(5, 5);
        framesShowTheLance("weapons_chosen");

        // To the garage and back: the choice still shows.
        ASSERT_TRUE(walker.clickShown(tiers->garageButton));
        game.runFrames(3);
        ASSERT_TRUE(walker.clickShown(tiers->challengesButton));
        ASSERT_EQ(tiers->weaponSlot, 5u);
        game.moveMouseTo(5, 5);
        framesShowTheLance("weapons_after_garage");

        // A play of 1-2 started with it, left from its pause menu: the new list shows the choice.
        GS_PlayOnly* play = walker.startChallenge(0, 1);
        ASSERT_NE(play, nullptr);
        EXPECT_EQ(game.session()->selectedWeapon, 5u);
        game.tapKey(OIS::KC_ESCAPE);
        ASSERT_EQ(play->paused, 1);
        ASSERT_TRUE(game.runUntil([&] { return play->pausePanel->fadeTime == 0.0f; }, k.fps * 3));
        game.runFramesDrawingLast(k.fps);  // the column slides in
        ASSERT_TRUE(walker.clickShown(play->pausePanel->quitButton()));
        list = walker.passStoryToList();
        ASSERT_NE(list, nullptr);
        tiers = list->tierPanel;
        EXPECT_EQ(tiers->weaponSlot, 5u);
        framesShowTheLance("weapons_on_arrival");
    }
}

}  // namespace challenge_list_in_game
