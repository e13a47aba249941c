// The garage panel on a small catalogue (run under Xvfb).
#include "screens/Priget_LCH_Garage.h"

#include "ChallengeFixture.h"
#include "ChallengeTestSupport.h"
#include "core/CampaignData.h"
#include "core/GameSession.h"
#include "core/GameSettings.h"
#include "core/GlobalSounds.h"
#include "support/LayoutCheck.h"
#include "support/PanelTestBed.h"

#include <MyGUI.h>
#include <gtest/gtest.h>

using challengefixture::Catalogue;
using challengetest::click;

namespace {

// Colour the remain read-out takes when the pick is affordable with nothing to spare. For example,
// 300 earned less 100 spent leaves 200, and a 200 price leaves 0. kGrey is the colour once the
// remain drops below zero.
const MyGUI::Colour kOrange(1.0f, 0.5f, 0.0f, 1.0f);
const MyGUI::Colour kGrey(0.5f, 0.5f, 0.5f, 1.0f);

// The window size goes straight to the test bed. The sized subclasses below pass other sizes,
// since gtest builds a fixture through its default constructor.
class GarageTest : public ::testing::Test {
protected:
    explicit GarageTest(int width = 1024, int height = 768) : bed(width, height) {}

    // Must run before any use of panel. Reopening first needs the panel reset and the session's
    // campaign deleted, in that order, as the owned-items helper and the fractional-price check
    // do.
    void open(const Catalogue& catalogue = Catalogue{})
    {
        campaign = challengefixture::loadCampaign(catalogue);
        bed.session()->campaign = campaign;
        // A failed ASSERT here returns from open alone, so the test carries on with panel still
        // empty.
        ASSERT_TRUE(campaign->catalogueLoaded());
        panel = std::make_unique<Priget_LCH_Garage>(bed.session(), bed.gui(), bed.sounds());
    }
    // The read-out after a click on an item.
    void pick(uint32_t group, uint32_t item) { click(panel->item(group, item - 1)->frame); }
    // Shared by the 800x600 and 1280x1024 fixtures so both window sizes check the same purchases
    // and captions.
    void expectOwnedItemsReadAsOwned(const std::string& shotName);

    testsupport::PanelTestBed bed;
    CampaignData* campaign = nullptr;  // owned by the session
    // Reset before the campaign is deleted on every reopen in this file.
    std::unique_ptr<Priget_LCH_Garage> panel;
};

// Smallest window; the boxes shift right here, see BoxesSitFiftyPixelsFurtherRight.
class GarageTest800 : public GarageTest {
protected:
    GarageTest800() : GarageTest(800, 600) {}
};

class GarageTest1280 : public GarageTest {
protected:
    GarageTest1280() : GarageTest(1280, 1024) {}
};

// What the player reads after buying turret level 1 (100 kudos) and the third weapon (30) out of
// 150, in each language of the tables: both items owned, the kudos left as they are, Buy greyed;
// never the price with a negative remain.
void GarageTest::expectOwnedItemsReadAsOwned(const std::string& shotName)
{
    bed.session()->recreateProfile();
    struct Language {
        uint32_t index;
        const char* owned;
    };
    // Language index 0 and 1, each paired with the caption an owned item must show in it.
    for (const Language& language : {Language{0, "Already bought"}, Language{1, "Ya comprado"}}) {
        SCOPED_TRACE(language.owned);
        bed.settings()->Language = language.index;
        // Each language pass starts from a freshly loaded campaign with nothing bought, under the
        // Language just set.
        panel.reset();
        delete bed.session()->campaign;
        bed.session()->campaign = nullptr;
        open();
        panel->show(true);
        // 150 covers turret level 1 (100) plus the third weapon (30), leaving 20, which the check
        // on available points confirms.
        campaign->pointsEarned = 150;
        // The 1u keeps item unsigned to match pick. Buy must be enabled before each click, because
        // a disabled Buy only refuses and spends nothing.
        for (auto [group, item] : {std::pair{SHOP_TURRET, 1u}, std::pair{SHOP_WEAPONS, 3u}}) {
            pick(group, item);
            ASSERT_TRUE(panel->buyButton->getEnabled());
            click(panel->buyButton);
        }
        // Index 2, because pick turns item 3 into slot 2.
        ASSERT_TRUE(campaign->weaponUnlocked[2]);
        ASSERT_EQ(campaign->getAvailablePoints(), 20);
        for (auto [group, item] : {std::pair{SHOP_TURRET, 1u}, std::pair{SHOP_WEAPONS, 3u}}) {
            SCOPED_TRACE(group);
            pick(group, item);
            EXPECT_EQ(panel->costValue.caption(), language.owned);
            // An owned item leaves the remain at the plain balance, 20 in white, rather than the
            // balance less its price.
            EXPECT_EQ(panel->remainValue.caption(), "20");
            EXPECT_EQ(panel->remainValue.text->getTextColour(), MyGUI::Colour::White);
            EXPECT_FALSE(panel->buyButton->getEnabled());
        }
        // 200 steps of 0.05 run the panel for ten seconds, so timed effects such as the typed help
        // line settle before the screenshot.
        for (int i = 0; i < 200; ++i)
            panel->update(0.05f);

        // On screen: the owned text fits its place, and the button's caption is the greyed one.
        const testsupport::Screenshot shot = bed.screenshot();
        // One shot per language, e.g. garage_owned_800x600_0 and _1.
        challengetest::keepShot(shot, shotName + "_" + std::to_string(language.index));
        // Every layout fault is reported without stopping, so both languages still get checked.
        for (const std::string& fault : testsupport::layoutFaults())
            ADD_FAILURE() << fault;
        const testsupport::TextRect buy = testsupport::drawnText(panel->buyButton);
        // An empty rectangle would leave nothing to count ink in, so stop here.
        ASSERT_FALSE(buy.empty());
        // Counts pixels within 12 of the colour inside the Buy caption's drawn rectangle.
        auto inkNear = [&](const MyGUI::Colour& colour) {
            return shot.countNear(testsupport::toRgb(colour), buy.left, buy.top, buy.width, buy.height, 12);
        };
        // Over an eighth of the caption rectangle must be grey. A 64x16 caption, for example,
        // needs more than 128 grey pixels.
        EXPECT_GT(inkNear(MyGUI::Colour(0.5f, 0.5f, 0.5f)), buy.width * buy.height / 8);
        // Not a single white pixel, so no part of an enabled-looking caption is drawn.
        EXPECT_EQ(inkNear(MyGUI::Colour::White), 0);
    }
}

}  // namespace

TEST_F(GarageTest, ReadOutOfEachKindOfItem)
{
    open();
    struct Case {
        const char* name;
        uint32_t earned;
        uint32_t turretBought;  // levels bought from the bottom
        bool weaponOwned;
        uint32_t group, item;
        const char* cost;
        const char* remain;
        MyGUI::Colour remainColour;
        bool buy;
    };
    // Remain is earned less spent less the price, unless the item is owned or out of order. For
    // example, 299 − 100 − 200 = −1 (grey, no Buy), while the owned level shows 1000 − 100 = 900
    // with no price taken.
    const Case cases[] = {
        {"previous level not bought", 1000, 0, false, SHOP_TURRET, 2, "---", "1000", MyGUI::Colour::White, false},
        {"level bought", 1000, 1, false, SHOP_TURRET, 1, "Already bought", "900", MyGUI::Colour::White, false},
        {"next level, exactly affordable", 300, 1, false, SHOP_TURRET, 2, "200", "0", kOrange, true},
        {"one kudo short", 299, 1, false, SHOP_TURRET, 2, "200", "-1", kGrey, false},
        {"owned weapon", 1000, 0, true, SHOP_WEAPONS, 1, "Already bought", "1000", MyGUI::Colour::White, false},
        {"first level of a group", 50, 0, false, SHOP_CORE, 1, "100", "-50", kGrey, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        campaign->pointsEarned = c.earned;
        // 100 is what level 1 costs; no case buys beyond that level, so spending always matches
        // what is owned.
        campaign->pointsSpent = 100 * c.turretBought;
        // Slot 0 is the weapon picked as item 1.
        campaign->weaponUnlocked[0] = c.weaponOwned;
        // Set the purchases through the campaign, then give back what they cost.
        for (uint32_t level = 0; level < 3; ++level)
            const_cast<UpgradeLevel*>(campaign->getUpgrade(0, level))->bought = level < c.turretBought;
        pick(c.group, c.item);
        EXPECT_EQ(panel->costValue.caption(), c.cost);
        EXPECT_EQ(panel->remainValue.caption(), c.remain);
        EXPECT_EQ(panel->remainValue.text->getTextColour(), c.remainColour);
        EXPECT_EQ(panel->buyButton->getEnabled(), c.buy);
        // Used always mirrors the campaign's spending, whatever the pick.
        EXPECT_EQ(panel->usedValue.caption(), std::to_string(campaign->pointsSpent));
    }
}

TEST_F(GarageTest, BuyingATurretLevelChangesLooksAndTotals)
{
    open();
    campaign->pointsEarned = 1000;
    audio::Sound* accept = bed.sounds()->acceptClick();
    ASSERT_NE(accept, nullptr);
    pick(SHOP_TURRET, 1);
    EXPECT_TRUE(panel->partsSelectionBox->getVisible());
    EXPECT_FALSE(panel->weaponsSelectionBox->getVisible());
    // The selection box sits one pixel up and left of the picked item's frame.
    EXPECT_EQ(panel->partsSelectionBox->getPosition(), panel->turretItems[0].frame->getPosition() - MyGUI::IntPoint(1, 1));
    EXPECT_EQ(panel->costValue.caption(), "100");
    // Silenced first, so a playing sound afterwards can only come from this purchase.
    challengetest::silence(accept);
    click(panel->buyButton);
    EXPECT_TRUE(accept->isPlaying());
    EXPECT_TRUE(campaign->getUpgrade(0, 0)->bought);
    EXPECT_EQ(panel->usedValue.caption(), "100");
    EXPECT_EQ(panel->availableValue.caption(), "900");
    EXPECT_EQ(panel->costValue.caption(), "Already bought");
    EXPECT_FALSE(panel->buyButton->getEnabled());
    EXPECT_FLOAT_EQ(panel->turretItems[0].image->getAlpha(), 1.0f);
    // Levels 2 and 3 share alpha 0.5, so the brightness step between them checked below does not
    // come from alpha.
    EXPECT_FLOAT_EQ(panel->turretItems[1].image->getAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(panel->turretItems[2].image->getAlpha(), 0.5f);

    // On screen: level 1 in full colour, level 2 greyed, level 3 dark.
    const testsupport::Screenshot shot = bed.screenshot();
    challengetest::keepShot(shot, "garage_bought");
    auto centre = [&](int level) {
        const MyGUI::IntCoord c = panel->turretItems[level].image->getAbsoluteCoord();
        // The dome of the turret picture.
        return shot.at(c.left + 30, c.top + 30);
    };
    // The green channel at the dome must drop by more than 20 from level 1 to 2, and by more than
    // 10 from 2 to 3.
    EXPECT_GT(centre(0).g, centre(1).g + 20) << centre(0) << " " << centre(1);
    EXPECT_GT(centre(1).g, centre(2).g + 10) << centre(1) << " " << centre(2);

    // A price with a fraction: the spending grows by the whole part of the sum.
    campaign->pointsSpent = 0;
    Catalogue f;
    pick(SHOP_WEAPONS, 3);
    EXPECT_EQ(panel->costValue.caption(), "30");
    panel.reset();
    delete bed.session()->campaign;
    // Only the third price changes, so item 3 now costs 99.5.
    f.weaponPrices = {10, 20, 99.5f, 40, 50};
    open(f);
    campaign->pointsEarned = 1000;
    pick(SHOP_WEAPONS, 3);
    EXPECT_EQ(panel->costValue.caption(), "99.5");
    click(panel->buyButton);
    EXPECT_TRUE(campaign->weaponUnlocked[2]);
    // Spending grows by 99, the whole part of 99.5, with the fraction dropped.
    EXPECT_EQ(campaign->pointsSpent, 99u);
    EXPECT_FLOAT_EQ(panel->weaponItems[2].image->getAlpha(), 1.0f);
    // Owned now: no price, nothing to buy, and pressing Buy changes nothing.
    EXPECT_EQ(panel->costValue.caption(), "Already bought");
    // 1000 − 99 = 901: the owned weapon leaves the balance as it is.
    EXPECT_EQ(panel->remainValue.caption(), "901");
    EXPECT_FALSE(panel->buyButton->getEnabled());
    // A second click on the disabled button spends nothing more.
    click(panel->buyButton);
    EXPECT_EQ(campaign->pointsSpent, 99u);
}

// A purchase that cannot be made says why: the warning click (never the accept click) and the
// reason typed on the help line, whether "Buy" is disabled or the campaign refuses.
TEST_F(GarageTest, RefusalsSayWhy)
{
    Catalogue f;
    // Locks the weapon shop, which the locked-shop case below expects to read as LOCKED.
    f.stepShopLocked = {true, false};
    open(f);
    panel->show(true);
    audio::Sound* accept = bed.sounds()->acceptClick();
    audio::Sound* warning = bed.sounds()->warningClick();
    ASSERT_NE(accept, nullptr);
    ASSERT_NE(warning, nullptr);
    struct Case {
        const char* name;
        uint32_t available;
        uint32_t turretBought;
        bool weaponOwned;
        uint32_t group, item;
        const char* reason;
    };
    // Reasons come from the balance, order and ownership. For example, 199 against level 2's price
    // of 200 gives "Need 1 Kudos", and 0 against a first level of 100 gives "Need 100 Kudos".
    const Case cases[] = {
        {"one kudo short", 199, 1, false, SHOP_TURRET, 2, "Need 1 Kudos"},
        {"far too few kudos", 0, 0, false, SHOP_CORE, 1, "Need 100 Kudos"},
        {"previous level not bought", 1000, 0, false, SHOP_TURRET, 3, "Buy the level before it first"},
        {"level bought", 1000, 1, false, SHOP_TURRET, 1, "Already bought"},
        {"weapon shop locked by the story", 1000, 0, false, SHOP_WEAPONS, 2, "LOCKED"},
        {"weapon owned", 1000, 0, true, SHOP_WEAPONS, 1, "Already bought"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Earned is padded by what the bought levels cost, so the balance comes out at exactly
        // available. For example, 199 + 100 earned with 100 spent leaves 199.
        campaign->pointsEarned = c.available + 100 * c.turretBought;
        campaign->pointsSpent = 100 * c.turretBought;
        campaign->weaponUnlocked[0] = c.weaponOwned;
        for (uint32_t level = 0; level < 3; ++level)
            const_cast<UpgradeLevel*>(campaign->getUpgrade(0, level))->bought = level < c.turretBought;
        pick(c.group, c.item);
        EXPECT_EQ(panel->refusalText(), c.reason);
        // Taken before the click, so the click can be shown to spend nothing.
        const uint32_t spent = campaign->pointsSpent;
        challengetest::silence(accept);
        challengetest::silence(warning);
        // A click on "Buy" as the player makes it, enabled or not.
        click(panel->buyButton);
        EXPECT_TRUE(warning->isPlaying());
        EXPECT_FALSE(accept->isPlaying());
        EXPECT_EQ(campaign->pointsSpent, spent);
        // Ten seconds of updates let the help line finish typing the reason.
        for (int i = 0; i < 200; ++i)
            panel->update(0.05f);
        EXPECT_EQ(panel->captionWidget->getCaption().asUTF8(), c.reason);
    }
    // A purchase that goes through says nothing of the kind.
    campaign->pointsEarned = 1000;
    campaign->pointsSpent = 0;
    campaign->weaponUnlocked[0] = false;
    for (uint32_t level = 0; level < 3; ++level)
        const_cast<UpgradeLevel*>(campaign->getUpgrade(0, level))->bought = false;
    pick(SHOP_TURRET, 1);
    EXPECT_EQ(panel->refusalText(), "");
    // Only the warning is silenced, since the loop above never let accept play.
    challengetest::silence(warning);
    click(panel->buyButton);
    EXPECT_TRUE(accept->isPlaying());
    EXPECT_FALSE(warning->isPlaying());

    // The reasons come in the profile's language.
    bed.session()->recreateProfile();
    bed.settings()->Language = 1;
    pick(SHOP_TURRET, 1);
    EXPECT_EQ(panel->refusalText(), "Ya comprado");
    campaign->pointsEarned = 100;  // all of it spent on the first level
    // Core level 1 costs 100 against a balance of 0, so the reason is the Spanish form of "Need
    // 100 Kudos".
    pick(SHOP_CORE, 1);
    EXPECT_EQ(panel->refusalText(), "Necesitas 100 Kudos");
}

TEST_F(GarageTest, ALockedShopSellsNoWeapons)
{
    Catalogue f;
    f.stepShopLocked = {true, false};
    open(f);
    campaign->pointsEarned = 5000;
    // Every weapon item shows its lock, and no turret item does.
    for (const GarageItemWidgets& w : panel->weaponItems)
        EXPECT_TRUE(w.lockImage->getVisible());
    for (const GarageItemWidgets& w : panel->turretItems)
        EXPECT_FALSE(w.lockImage->getVisible());
    // Each of the five weapons is refused yet still shows a price, never the out-of-order dashes.
    for (uint32_t slot = 1; slot <= 5; ++slot) {
        pick(SHOP_WEAPONS, slot);
        EXPECT_FALSE(panel->buyButton->getEnabled()) << "weapon " << slot;
        EXPECT_NE(panel->costValue.caption(), "---");
    }
    // The weapons box holds the selection, since a weapon was picked last.
    EXPECT_TRUE(panel->weaponsSelectionBox->getVisible());
    EXPECT_FALSE(panel->partsSelectionBox->getVisible());
    // A part group outside the weapon shop still sells with the 5000 kudos.
    pick(SHOP_TRACK, 1);
    EXPECT_TRUE(panel->buyButton->getEnabled());
    click(panel->buyButton);
    EXPECT_TRUE(campaign->getUpgrade(2, 0)->bought);
}

// After the progress reset (kudos earned 0, spending kept) the balance is negative, shown
// signed, and buys nothing.
TEST_F(GarageTest, ANegativeBalanceAfterAResetBuysNothing)
{
    open();
    campaign->pointsEarned = 1000;
    pick(SHOP_TURRET, 1);
    click(panel->buyButton);
    // Per the note above, earned drops to 0 and the 100 spent stays, so the balance is −100.
    campaign->resetProgress();
    pick(SHOP_TURRET, 2);
    EXPECT_EQ(panel->availableValue.caption(), "-100");
    // −100 less level 2's price of 200 gives −300, shown signed and grey.
    EXPECT_EQ(panel->remainValue.caption(), "-300");
    EXPECT_EQ(panel->remainValue.text->getTextColour(), kGrey);
    EXPECT_FALSE(panel->buyButton->getEnabled());
    pick(SHOP_WEAPONS, 1);
    EXPECT_FALSE(panel->buyButton->getEnabled());
    // Clicking the disabled Buy on weapon 1 neither unlocks it nor spends anything.
    click(panel->buyButton);
    EXPECT_FALSE(campaign->weaponUnlocked[0]);
    EXPECT_EQ(campaign->pointsSpent, 100u);
    pick(SHOP_TURRET, 1);
    // Owned level 1 shows just the balance, −100, with no price taken.
    EXPECT_EQ(panel->remainValue.caption(), "-100");
}

TEST_F(GarageTest, BoxesFollowTheViewAndTheHelpLineTypesItself)
{
    open();
    // A 870-wide layout centred in 1024 starts at 77, and the parts box sits 200 further in, at
    // 277.
    EXPECT_EQ(panel->partsBox->getLeft(), (1024 - 870) / 2 + 200);
    EXPECT_EQ(panel->weaponsBox->getLeft(), panel->partsBox->getLeft());
    // The weapons box starts 270 plus a 16-pixel gap below the parts box.
    EXPECT_EQ(panel->weaponsBox->getTop(), panel->partsBox->getTop() + 270 + 16);
    // The help line of the first item, typed out by the panel's own updates.
    panel->show(true);
    for (int i = 0; i < 200; ++i)
        panel->update(0.05f);
    // After ten seconds of updates the help line reads the first item's shop text in full.
    EXPECT_EQ(panel->captionWidget->getCaption().asUTF8(), campaign->getShopItemText(1, 0, 0));
    EXPECT_NE(panel->captionWidget->getCaption().asUTF8(), "");
    // Hiding the panel hides its boxes and its Buy button too.
    panel->show(false);
    EXPECT_FALSE(panel->partsBox->getVisible());
    EXPECT_FALSE(panel->buyButton->getVisible());
}

TEST_F(GarageTest800, BoxesSitFiftyPixelsFurtherRight)
{
    open();
    // (800 − 870) / 2 = −35, so the left edge is −35 + 200 + 50 = 215.
    EXPECT_EQ(panel->partsBox->getLeft(), (800 - 870) / 2 + 200 + 50);
    EXPECT_EQ(panel->weaponsBox->getLeft(), panel->partsBox->getLeft());
}

TEST_F(GarageTest800, AnOwnedItemReadsAsOwned)
{
    // Screenshots from this size are kept under the garage_owned_800x600 name.
    expectOwnedItemsReadAsOwned("garage_owned_800x600");
}

TEST_F(GarageTest1280, AnOwnedItemReadsAsOwned)
{
    expectOwnedItemsReadAsOwned("garage_owned_1280x1024");
}
