// The challenge list's tier and challenge panel on a small catalogue (run under Xvfb).
#include "screens/Priget_LCH_SelTier.h"

#include "ChallengeFixture.h"
#include "ChallengeTestSupport.h"
#include "core/GameSettings.h"
#include "core/PlayerProfile.h"
#include "core/CampaignData.h"
#include "core/GameSession.h"
#include "core/GlobalSounds.h"
#include "core/Utilities.h"
#include "support/PanelTestBed.h"

#include <MyGUI.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace sel_tier {

using challengefixture::Catalogue;
using challengefixture::Challenge;
using challengetest::click;
using challengetest::silence;

namespace {

const Challenge kOpen{};

class SelTierTest : public ::testing::Test {
protected:
    void open(const Catalogue& catalogue)
    {
        campaign = challengefixture::loadCampaign(catalogue);
        bed.session()->campaign = campaign;
        ASSERT_TRUE(campaign->catalogueLoaded());
        makePanel();
    }
    void makePanel()
    {
        panel = std::make_unique<Priget_LCH_SelTier>(bed.session(), bed.gui(), bed.sounds());
        panel->setShown(true);
    }
    // One frame of the panel with the scripted input.
    void step()
    {
        bed.capture();
        panel->update(1.0f / 60.0f, &bed.keyboard(), &bed.joystick(), &bed.mouse());
    }
    void tap(OIS::KeyCode key)
    {
        bed.keyboard().press(key);
        step();
        bed.keyboard().release(key);
        step();
    }
    void select(uint32_t tier, uint32_t challenge)
    {
        panel->selectedTier = tier;
        panel->selectedChallenge = challenge;
        panel->changeTier();
    }

    testsupport::PanelTestBed bed;
    CampaignData* campaign = nullptr;  // owned by the session
    std::unique_ptr<Priget_LCH_SelTier> panel;
};

}  // namespace

TEST_F(SelTierTest, RowsShowMedalsMarkersAndLocks)
{
    Catalogue f;
    Challenge points;
    points.requiredPoints = 500;
    Challenge story;
    story.requiredStep = 1;
    Challenge time;
    time.resultIsTime = true;
    time.gold = 59.9f;
    f.tiers = {{kOpen, kOpen, kOpen, points, story}, {time}};
    f.stepShopLocked = {false};
    campaign = challengefixture::loadCampaign(f);
    bed.session()->campaign = campaign;
    campaign->getChallenge(0, 1)->timesStarted = 1;
    ChallengeDef* won = campaign->getChallenge(0, 2);
    won->timesStarted = 2;
    won->timesFinished = 2;
    won->gold = 1;
    won->bronze = 1;
    makePanel();

    ASSERT_EQ(panel->rows.size(), 5u);
    EXPECT_EQ(panel->stripCanvas->getWidth(), 5 * 50);
    struct Expect {
        const char* state;
        bool marker;
    };
    const Expect expected[5] = {{"normal", true}, {"normal", false}, {"Gold", false}, {"Locked", false},
                                {"Locked", false}};
    for (size_t n = 0; n < 5; ++n) {
        EXPECT_EQ(panel->rows[n].medalState, expected[n].state) << "row " << n + 1;
        EXPECT_EQ(panel->rows[n].newMarker->getVisible(), expected[n].marker) << "row " << n + 1;
    }
    // One finished over the three open (of five: two are locked); its gold is the tier's kudos.
    EXPECT_EQ(panel->tierTabs[0].clearText->getCaption().asUTF8(), "Finished 1 of 3 open");
    EXPECT_EQ(panel->tierTabs[0].kudosText->getCaption().asUTF8(), "Kudos earned: 30");
    // With a profile's text tables the word is the table's, in the settings' language.
    bed.session()->setProfileName("Tester");
    bed.session()->recreateProfile();
    bed.settings()->Language = 1;
    makePanel();
    EXPECT_EQ(panel->tierTabs[0].clearText->getCaption().asUTF8(), "Superados 1 de 3 abiertos");
    EXPECT_LE(panel->tierTabs[0].clearText->getTextSize().width, panel->tierTabs[0].clearText->getWidth())
        << "the count fits its tab";
    bed.settings()->Language = 0;
    makePanel();
    EXPECT_EQ(panel->tierTabs[0].clearText->getCaption().asUTF8(), "Finished 1 of 3 open");
    EXPECT_LE(panel->tierTabs[0].clearText->getTextSize().width, panel->tierTabs[0].clearText->getWidth());
    delete bed.session()->profile;
    bed.session()->profile = nullptr;
    bed.settings()->Language = 0;
    makePanel();

    // Open: the info box with the description's lines broken.
    EXPECT_TRUE(panel->infoBox->getVisible());
    EXPECT_FALSE(panel->lockBox->getVisible());
    EXPECT_EQ(panel->infoHeading.caption(), "Challenge: 1 - 1");
    EXPECT_EQ(panel->description->getCaption().asUTF8(), "T1C1 first line\nsecond line");
    EXPECT_TRUE(panel->startButton->getEnabled());

    panel->selectedChallenge = 4;
    panel->showChallengeInfo();
    EXPECT_FALSE(panel->infoBox->getVisible());
    EXPECT_TRUE(panel->lockBox->getVisible());
    EXPECT_TRUE(panel->needLabel.text->getVisible());
    EXPECT_EQ(panel->requiredKudos.caption(), "500");
    EXPECT_FALSE(panel->storyText->getVisible());
    EXPECT_FALSE(panel->startButton->getEnabled());
    EXPECT_FLOAT_EQ(panel->startButton->getAlpha(), 0.5f);

    panel->selectedChallenge = 5;
    panel->showChallengeInfo();
    EXPECT_TRUE(panel->storyText->getVisible());
    EXPECT_EQ(panel->storyText->getCaption().asUTF8(), "Reach step 1");
    EXPECT_FALSE(panel->needLabel.text->getVisible());
    EXPECT_FALSE(panel->requiredKudos.text->getVisible());
    EXPECT_FALSE(panel->startButton->getEnabled());
    EXPECT_FLOAT_EQ(panel->startButton->getAlpha(), 0.5f);

    // A time target shows its whole seconds.
    select(2, 1);
    EXPECT_EQ(panel->targetValues[2]->getCaption().asUTF8(), formatRaceTime(59.0f));
    EXPECT_NE(formatRaceTime(59.0f), formatRaceTime(59.9f));
    const testsupport::Screenshot shot = bed.screenshot();
    challengetest::keepShot(shot, "seltier_tier2");
    auto tabCorner = [&](int tab) {
        const MyGUI::IntCoord c = panel->tierTabs[tab].background->getAbsoluteCoord();
        return shot.at(c.left + 3, c.top + 3);
    };
    EXPECT_TRUE(tabCorner(1).near(testsupport::Rgb{255, 128, 0}, 8)) << tabCorner(1);
    EXPECT_TRUE(tabCorner(0).near(testsupport::Rgb{0, 0, 0}, 8)) << tabCorner(0);
}

TEST_F(SelTierTest, NavigationByKeysAndWheel)
{
    Catalogue f;
    f.tiers = {std::vector<Challenge>(10, kOpen), {kOpen, kOpen}, {kOpen, kOpen, kOpen}};
    open(f);
    audio::Sound* move = bed.sounds()->moveClick();
    ASSERT_NE(move, nullptr);
    step();  // the latch starts set

    struct Case {
        uint32_t tier, challenge;
        OIS::KeyCode key;
        uint32_t toTier, toChallenge;
        bool sound;
    };
    const Case cases[] = {
        {1, 10, OIS::KC_RIGHT, 2, 1, true}, {3, 3, OIS::KC_RIGHT, 3, 3, true}, {2, 1, OIS::KC_LEFT, 1, 10, true},
        {1, 1, OIS::KC_A, 1, 1, true},      {3, 2, OIS::KC_UP, 3, 2, false},   {1, 4, OIS::KC_DOWN, 1, 4, false},
        {1, 4, OIS::KC_W, 2, 1, true},      {2, 2, OIS::KC_S, 1, 1, true},     {1, 3, OIS::KC_D, 1, 4, true},
    };
    for (const Case& c : cases) {
        select(c.tier, c.challenge);
        silence(move);
        tap(c.key);
        EXPECT_EQ(panel->selectedTier, c.toTier) << c.tier << "-" << c.challenge << " key " << c.key;
        EXPECT_EQ(panel->selectedChallenge, c.toChallenge) << c.tier << "-" << c.challenge << " key " << c.key;
        EXPECT_EQ(move->isPlaying(), c.sound) << c.tier << "-" << c.challenge << " key " << c.key;
    }

    // Left into a tier wider than the strip scrolls to its end.
    select(2, 1);
    tap(OIS::KC_LEFT);
    EXPECT_EQ(panel->rows.size(), 10u);
    EXPECT_EQ(panel->stripCanvas->getLeft(), panel->stripView->getWidth() - 10 * 50);

    // A held key moves once; it moves again after a release.
    select(1, 1);
    bed.keyboard().press(OIS::KC_RIGHT);
    for (int i = 0; i < 5; ++i)
        step();
    EXPECT_EQ(panel->selectedChallenge, 2u);
    bed.keyboard().release(OIS::KC_RIGHT);
    step();
    tap(OIS::KC_RIGHT);
    EXPECT_EQ(panel->selectedChallenge, 3u);

    // One wheel notch is one step; down goes right, up goes left.
    bed.mouse().scroll(-120);
    step();
    EXPECT_EQ(panel->selectedChallenge, 4u);
    step();
    bed.mouse().scroll(120);
    step();
    EXPECT_EQ(panel->selectedChallenge, 3u);
}

TEST_F(SelTierTest, WeaponSlotsAndStarts)
{
    Catalogue f;
    Challenge locked;
    locked.requiredPoints = 10;
    Challenge intro;
    intro.intro = true;
    f.tiers = {{intro, locked}};
    open(f);
    campaign->weaponUnlocked[1] = true;
    panel->refreshWeaponLocks();
    audio::Sound* warning = bed.sounds()->warningClick();
    audio::Sound* accept = bed.sounds()->acceptClick();
    ASSERT_NE(warning, nullptr);
    ASSERT_NE(accept, nullptr);

    // A locked slot warns and keeps the choice; an unlocked one and slot 0 are taken.
    silence(warning);
    click(panel->weaponSlots[1].frame);
    EXPECT_TRUE(warning->isPlaying());
    EXPECT_EQ(panel->weaponSlot, 0u);
    click(panel->weaponSlots[2].frame);
    EXPECT_EQ(panel->weaponSlot, 2u);
    {
        const MyGUI::IntCoord c = panel->weaponSlots[2].frame->getAbsoluteCoord();
        const testsupport::Screenshot shot = bed.screenshot();
        challengetest::keepShot(shot, "seltier_weapons");
        const testsupport::Rgb rim = shot.at(c.left + 1, c.top + 1);
        // Tinted orange: red over green, no blue.
        EXPECT_GT(rim.r, rim.g + 5) << rim;
        EXPECT_LT(rim.b, 8) << rim;
    }
    click(panel->weaponSlots[0].frame);
    EXPECT_EQ(panel->weaponSlot, 0u);
    click(panel->weaponSlots[2].frame);

    // Confirm on a locked challenge: the click, and nothing starts.
    step();
    click(panel->rows[1].overlay);
    EXPECT_EQ(panel->selectedChallenge, 2u);
    silence(accept);
    tap(OIS::KC_RETURN);
    EXPECT_TRUE(accept->isPlaying());
    EXPECT_EQ(panel->startRequested, 0);
    EXPECT_EQ(campaign->getChallenge(0, 1)->timesStarted, 0u);

    // With the skip option the intro is asked for on the first start only.
    GameSession* s = bed.session();
    click(panel->skipCheckBox);
    EXPECT_TRUE(campaign->skipSeenStory);
    click(panel->rows[0].overlay);
    for (int start = 1; start <= 2; ++start) {
        s->cutsceneRequested = 0;
        panel->startRequested = 0;
        tap(OIS::KC_SPACE);
        EXPECT_EQ(panel->startRequested, 1) << "start " << start;
        EXPECT_EQ(s->cutsceneRequested, start == 1 ? 1 : 0) << "start " << start;
    }
    EXPECT_EQ(s->cutsceneName, "T1C1_In");
    EXPECT_EQ(s->selectedTier, 0u);
    EXPECT_EQ(s->selectedChallenge, 0u);
    EXPECT_EQ(s->selectedWeapon, 2u);
    EXPECT_EQ(s->getLevelName(), "T1C1");
    // Without it, every time; the mouse on the button starts too.
    click(panel->skipCheckBox);
    EXPECT_FALSE(campaign->skipSeenStory);
    s->cutsceneRequested = 0;
    panel->startRequested = 0;
    click(panel->startButton);
    EXPECT_EQ(panel->startRequested, 1);
    EXPECT_EQ(s->cutsceneRequested, 1);
    EXPECT_EQ(campaign->getChallenge(0, 0)->timesStarted, 3u);
}

// The weapon the last start handed on comes back as the choice when the list is built again, with
// its orange frame through every showing; a weapon this campaign has not bought (the last start
// was another profile's) is not the choice: "no weapon" is.
TEST_F(SelTierTest, TheRememberedWeaponIsTheChoiceOnlyWhenOwned)
{
    Catalogue f;
    f.tiers = {{kOpen}};
    open(f);
    // A frame's rim as drawn: tinted orange, white, or black.
    const auto look = [](const testsupport::Rgb& c) {
        if (c.r > c.g + 40 && c.b < 40)
            return "orange";
        if (std::min({c.r, c.g, c.b}) > 150)
            return "white";
        return std::max({c.r, c.g, c.b}) < 60 ? "black" : "other";
    };
    bed.session()->selectedWeapon = 3;
    for (const bool owned : {false, true}) {
        SCOPED_TRACE(owned ? "owned" : "not owned");
        campaign->weaponUnlocked[2] = owned;
        panel.reset();
        makePanel();
        const uint32_t chosen = owned ? 3 : 0;
        EXPECT_EQ(panel->weaponSlot, chosen);
        for (int showing = 0; showing < 2; ++showing) {
            const testsupport::Screenshot shot = bed.screenshot();
            for (uint32_t i = 0; i < 6; ++i) {
                const bool open = i == 0 || campaign->weaponUnlocked[i - 1];
                const MyGUI::IntCoord c = panel->weaponSlots[i].frame->getAbsoluteCoord();
                const testsupport::Rgb rim = shot.at(c.left + 1, c.top + 1);
                EXPECT_STREQ(look(rim), i == chosen ? "orange" : open ? "white" : "black")
                    << "frame " << i << " " << rim << ", showing " << showing;
            }
            panel->hide();  // the garage, and back
            panel->show();
        }
        click(panel->startButton);
        EXPECT_EQ(bed.session()->selectedWeapon, chosen);
        bed.session()->selectedWeapon = 3;
    }
}

// Empty catalogues and tiers, and a remembered choice the catalogue does not have: nothing is
// looked up out of range (the sanitizers watch) and no start goes out.
TEST_F(SelTierTest, MissingRowsRefuseTheStart)
{
    struct Case {
        const char* name;
        std::vector<std::vector<Challenge>> tiers;
        uint32_t sessionTier, sessionChallenge;
    };
    const std::vector<Case> cases = {
        {"empty catalogue", {}, 0, 0},
        {"empty first tier", {{}, {kOpen}}, 0, 0},
        {"choice beyond the catalogue", {{kOpen, kOpen}}, 6, 9},
        {"choice beyond the tier", {{kOpen, kOpen}}, 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel.reset();
        delete bed.session()->campaign;
        bed.session()->campaign = nullptr;
        bed.session()->selectedTier = c.sessionTier;
        bed.session()->selectedChallenge = c.sessionChallenge;
        Catalogue f;
        f.tiers = c.tiers;
        open(f);
        EXPECT_EQ(panel->selectedTier, 1u);
        EXPECT_EQ(panel->selectedChallenge, 1u);
        for (int i = 0; i < 30; ++i)
            step();
        tap(OIS::KC_RETURN);
        panel->startChallenge();
        const bool hasRow = !c.tiers.empty() && !c.tiers[0].empty();
        EXPECT_EQ(panel->startRequested, hasRow ? 1 : 0);
    }

    // Through an empty tier between two others: right, left and a start inside it.
    panel.reset();
    delete bed.session()->campaign;
    bed.session()->campaign = nullptr;
    Catalogue f;
    f.tiers = {{kOpen}, {}, {kOpen, kOpen}};
    bed.session()->selectedTier = 0;
    bed.session()->selectedChallenge = 0;
    open(f);
    step();
    tap(OIS::KC_UP);
    EXPECT_EQ(panel->selectedTier, 2u);
    EXPECT_TRUE(panel->rows.empty());
    EXPECT_EQ(panel->stripCanvas->getWidth(), 0);
    tap(OIS::KC_RETURN);
    EXPECT_EQ(panel->startRequested, 0);
    tap(OIS::KC_RIGHT);
    EXPECT_EQ(panel->selectedTier, 3u);
    EXPECT_EQ(panel->selectedChallenge, 1u);
    tap(OIS::KC_LEFT);
    EXPECT_EQ(panel->selectedTier, 2u);
    EXPECT_EQ(panel->selectedChallenge, 1u);
    for (int i = 0; i < 10; ++i)
        step();
    panel->startChallenge();
    EXPECT_EQ(panel->startRequested, 0);
    tap(OIS::KC_LEFT);
    EXPECT_EQ(panel->selectedTier, 1u);
    EXPECT_EQ(panel->selectedChallenge, 1u);
}

namespace {

// The separate patches of pixels passing `test` in a rectangle of the picture, counted as a
// player's eye would (8-connected), leaving out specks of a pixel or two that scaling leaves.
int patches(const testsupport::Screenshot& shot, const MyGUI::IntCoord& r,
            const std::function<bool(const testsupport::Rgb&)>& test)
{
    std::vector<int> seen(static_cast<size_t>(r.width * r.height), 0);
    int count = 0;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            if (seen[static_cast<size_t>(y * r.width + x)] || !test(shot.at(r.left + x, r.top + y)))
                continue;
            int size = 0;
            std::vector<std::pair<int, int>> open{{x, y}};
            seen[static_cast<size_t>(y * r.width + x)] = 1;
            while (!open.empty()) {
                const auto [px, py] = open.back();
                open.pop_back();
                ++size;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = px + dx, ny = py + dy;
                        if (nx < 0 || ny < 0 || nx >= r.width || ny >= r.height ||
                            seen[static_cast<size_t>(ny * r.width + nx)] || !test(shot.at(r.left + nx, r.top + ny)))
                            continue;
                        seen[static_cast<size_t>(ny * r.width + nx)] = 1;
                        open.push_back({nx, ny});
                    }
            }
            if (size > 2)
                ++count;
        }
    return count;
}

}  // namespace

// Each weapon slot's picture shows what the slot holds, looked at as the player sees it (the
// chosen slot's picture at full strength): "no weapon" a red struck-through circle, not an empty
// square; the twin cannon two barrels, as in play; the rocket pod its salvo of four rockets, four
// red noses; the arc coil its windings and a blue arc, no orange burst.
TEST_F(SelTierTest, EachWeaponPictureShowsItsWeapon)
{
    Catalogue f;
    f.tiers = {{kOpen}};
    open(f);
    for (bool& owned : campaign->weaponUnlocked)
        owned = true;
    panel->refreshWeaponLocks();
    using testsupport::Rgb;
    const auto red = [](const Rgb& c) { return c.r > 150 && c.g < 110 && c.b < 100; };
    const auto light = [](const Rgb& c) { return c.r > 170 && c.g > 170 && c.b > 170; };
    const auto blue = [](const Rgb& c) { return c.b > 180 && c.b > c.r + 60; };
    const auto orange = [](const Rgb& c) { return c.r > 200 && c.g > 100 && c.g < 200 && c.b < 80; };
    for (uint32_t slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        click(panel->weaponSlots[slot].frame);
        ASSERT_EQ(panel->weaponSlot, slot);
        ASSERT_NE(panel->weaponSlots[slot].icon, nullptr);
        const MyGUI::IntCoord c = panel->weaponSlots[slot].icon->getAbsoluteCoord();
        const testsupport::Screenshot shot = bed.screenshot();
        challengetest::keepShot(shot, "seltier_weapon_picture_" + std::to_string(slot));
        // The half of the picture right of its middle, where barrels, rockets and windings run.
        const MyGUI::IntCoord right{c.left + c.width / 2, c.top, c.width / 2, c.height};
        switch (slot) {
        case 0:
            EXPECT_GT(shot.countWhere(c.left, c.top, c.width, c.height, red), c.width * c.height / 10);
            break;
        case 1:
            EXPECT_EQ(patches(shot, MyGUI::IntCoord(c.left + c.width * 5 / 8, c.top, 4, c.height), light), 2);
            break;
        case 2:
            EXPECT_EQ(patches(shot, c, red), 4);
            break;
        case 3:
            EXPECT_GT(shot.countWhere(c.left, c.top, c.width, c.height, blue), 15);
            EXPECT_EQ(shot.countWhere(c.left, c.top, c.width, c.height, orange), 0);
            EXPECT_GE(patches(shot, MyGUI::IntCoord(right.left - 8, c.top + c.height / 2, 14, 2), light), 3);
            break;
        }
    }
}

}  // namespace sel_tier
