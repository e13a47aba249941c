// The end-of-play panel on real widgets with the game's campaign catalogue (run under Xvfb).
#include "play/Priget_EndPlayMenu.h"

#include "audio/Sound.h"
#include "core/CampaignData.h"
#include "core/GameSession.h"
#include "core/GameSettings.h"
#include "core/PlayerProfile.h"
#include "core/GlobalSounds.h"
#include "definitions/DefinitionCache.h"
#include "support/GameHarness.h"
#include "support/LayoutCheck.h"
#include "support/PanelTestBed.h"
#include "support/TestSupport.h"

#include <MyGUI.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

class EndPlayMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GameSession* s = bed.session();
        s->setProfileName("Tester");
        s->recreateProfile();
        s->loadCampaign("TcData");
        ASSERT_TRUE(s->campaign->catalogueLoaded());
        // The catalogue's shape the cases rely on: tiers of 3, 4 and 3 challenges.
        ASSERT_EQ(s->campaign->getTierCount(), 3u);
        ASSERT_EQ(s->campaign->getChallengeCount(0), 3u);
        ASSERT_EQ(s->campaign->getChallengeCount(2), 3u);
        makePanel();
    }

    void makePanel()
    {
        panel.reset();
        panel = std::make_unique<Priget_EndPlayMenu>(bed.session(), bed.gui(), bed.sounds());
        panel->setVisible(false);
    }

    // Every challenge open: no points or story step needed.
    void openEverything()
    {
        CampaignData* c = bed.session()->campaign;
        c->pointsEarned = 100;
        c->stepReached = 0;
        for (uint32_t t = 0; t < c->getTierCount(); ++t)
            for (uint32_t i = 0; i < c->getChallengeCount(t); ++i) {
                c->getChallenge(t, i)->requiredPoints = 0;
                c->getChallenge(t, i)->requiredStep = 0;
            }
    }

    void frame(float dt = 1.0f / 60.0f)
    {
        bed.capture();
        panel->handleInput(dt, &bed.keyboard(), &bed.joystick(), &bed.mouse());
    }

    void tap(OIS::KeyCode key)
    {
        bed.keyboard().press(key);
        frame();
        bed.keyboard().release(key);
        frame();
    }

    testsupport::PanelTestBed bed;
    std::unique_ptr<Priget_EndPlayMenu> panel;
};

// Each case sets the session to a finished play, rebuilds the panel so its constructor reads that
// state, then runs setupContinue. The expected strip coordinate is centred horizontally and sits
// 148 above the view's bottom. For example, in an 800-wide view a strip with Continue is 488 wide
// and starts at x (800 - 488) / 2 = 156.
TEST_F(EndPlayMenuTest, ContinueIsOfferedAndEnabledByWhatComesNext)
{
    // enabledBefore is the button's state before setupContinue runs. For the last challenge of the
    // last tier the expected state equals it, so setupContinue leaves the button untouched there.
    // In the other challenge cases it is set opposite to the expected state, so the call must flip
    // it.
    struct Case {
        const char* name;
        bool challenge;
        uint32_t tier, challengeIndex;
        std::function<void(CampaignData&)> lock;  // applied after everything was opened
        bool enabledBefore;
        bool available, enabled;
    };
    // Points locks are relative to pointsEarned, which openEverything fixes at 100. A requirement
    // of 100 must still count as affordable; 101 must not.
    const Case cases[] = {
        {"free play", false, 0, 0, nullptr, true, false, false},
        {"next open and affordable", true, 0, 0, nullptr, false, true, true},
        {"next needs exactly the points earned", true, 0, 0,
         [](CampaignData& c) { c.getChallenge(0, 1)->requiredPoints = c.pointsEarned; }, false, true, true},
        {"next points-locked", true, 0, 0,
         [](CampaignData& c) { c.getChallenge(0, 1)->requiredPoints = c.pointsEarned + 1; }, true, true, false},
        {"next story-locked", true, 0, 0, [](CampaignData& c) { c.getChallenge(0, 1)->requiredStep = 3; }, true, true,
         false},
        {"last of a tier: the next tier's first, open", true, 0, 2, nullptr, false, true, true},
        {"last of a tier: the next tier's first, locked", true, 0, 2,
         [](CampaignData& c) { c.getChallenge(1, 0)->requiredStep = 3; }, true, true, false},
        {"last of the last tier keeps enabled", true, 2, 2, nullptr, true, true, true},
        {"last of the last tier keeps disabled", true, 2, 2, nullptr, false, true, false},
    };
    const MyGUI::IntSize view = MyGUI::RenderManager::getInstance().getViewSize();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from all requirements at zero, so the lock of the case before does not
        // leak into this one.
        openEverything();
        if (c.lock)
            c.lock(*bed.session()->campaign);
        bed.session()->challengeMode = c.challenge;
        bed.session()->selectedTier = c.tier;
        bed.session()->selectedChallenge = c.challengeIndex;
        makePanel();
        panel->continueButton()->setEnabled(c.enabledBefore);
        panel->setupContinue();
        EXPECT_EQ(panel->continueAvailable, c.available);
        EXPECT_EQ(panel->continueButton()->getEnabled(), c.enabled);
        // Without Continue the strip is 160 narrower, and Continue stays as a child beyond its
        // right edge.
        const int width = c.available ? 488 : 328;
        EXPECT_EQ(panel->menuPanel->getCoord(), MyGUI::IntCoord((view.width - width) / 2, view.height - 148, width, 48));
        panel->show(true);
        if (c.available)
            EXPECT_TRUE(panel->continueButton()->getVisible());
        else  // left where the narrow strip cuts it off
            EXPECT_GE(panel->continueButton()->getLeft(), panel->menuPanel->getWidth());
    }
}

// In this test's index checks, selection index 2 is Continue and 1 is Quit.
TEST_F(EndPlayMenuTest, KeysSkipADisabledContinueAndPreviousFromContinueIsQuit)
{
    openEverything();
    bed.session()->challengeMode = 1;
    panel->setupContinue();
    panel->show(true);
    // Half a second plus half a second completes the fade-in (see ButtonsFadeInOneAfterAnother),
    // so the buttons are at full alpha before keys are tested.
    frame(1.0f);
    frame();
    ASSERT_TRUE(panel->continueButton()->getEnabled());
    bed.session()->selectedIndex = 2;
    tap(OIS::KC_LEFT);
    EXPECT_EQ(bed.session()->selectedIndex, 1u) << "previous from Continue";

    panel->continueButton()->setEnabled(false);
    const struct {
        OIS::KeyCode key;
        uint32_t from, to;
    } steps[] = {{OIS::KC_RIGHT, 1, 0}, {OIS::KC_D, 1, 0}, {OIS::KC_LEFT, 0, 1}, {OIS::KC_A, 0, 1},
                 {OIS::KC_DOWN, 0, 1}, {OIS::KC_UP, 1, 0}, {OIS::KC_S, 7, 1}, {OIS::KC_W, 7, 1}};
    for (const auto& s : steps) {
        bed.session()->selectedIndex = s.from;
        tap(s.key);
        EXPECT_EQ(bed.session()->selectedIndex, s.to) << "key " << s.key << " from " << s.from;
    }
    // The pad steps sideways: hat west and east, axis 1.
    panel->continueButton()->setEnabled(true);
    bed.session()->gamepadEnabled = 1;
    const struct {
        std::function<void(testsupport::ScriptedJoyStick&)> set;
        uint32_t to;
    } pad[] = {{[](auto& j) { j.setPov(OIS::Pov::SouthWest); }, 2},
               {[](auto& j) { j.setPov(OIS::Pov::East); }, 1},
               {[](auto& j) { j.setAxis(1, -20000); }, 2},
               {[](auto& j) { j.setAxis(1, 20000); }, 1},
               {[](auto& j) { j.setPov(OIS::Pov::North); }, 0},
               {[](auto& j) { j.setAxis(0, -20000); }, 0}};
    for (const auto& p : pad) {
        bed.session()->selectedIndex = 0;
        p.set(bed.joystick());
        frame();
        // The pad is centred and a second frame runs before the check, so each case sees exactly
        // one movement.
        bed.joystick().setPov(OIS::Pov::Centered);
        bed.joystick().setAxis(0, 0);
        bed.joystick().setAxis(1, 0);
        frame();
        EXPECT_EQ(bed.session()->selectedIndex, p.to);
    }
}

TEST_F(EndPlayMenuTest, ADisabledContinueKeepsItsLook)
{
    bed.session()->challengeMode = 0;
    panel->setupContinue();  // free play: Continue disabled
    ASSERT_FALSE(panel->continueButton()->getEnabled());
    // Seen through a wide strip at full alpha, so the Continue face can be read.
    panel->menuPanel->setSize(488, 48);
    panel->setVisible(true);
    // show() was never called, so the buttons would otherwise still be at their starting alpha and
    // the sampled pixels would not show their faces.
    for (int i = 0; i < 3; ++i)
        panel->button(i)->setAlpha(1.0f);
    auto face = [this](int i) {
        const MyGUI::IntCoord c = panel->button(i)->getAbsoluteCoord();
        // The pixel sampled lies 10 right and 4 down from the button's top-left corner, inside its
        // face.
        return bed.screenshot().at(c.left + 10, c.top + 4);
    };
    const testsupport::Rgb selected{70, 110, 160}, other{40, 64, 96};
    bed.session()->selectedIndex = 2;
    panel->setButtonStates();
    EXPECT_FALSE(face(2).near(selected, 12)) << face(2);
    EXPECT_TRUE(face(0).near(other, 12)) << face(0);
    // Disabled, it wears a grey face of its own, not the blue of a button that can be pressed.
    EXPECT_FALSE(face(2).near(other, 12)) << face(2);
    // A grey face has blue and red channels within 10 of each other, unlike both reference blues.
    EXPECT_LT(std::abs(face(2).b - face(2).r), 10) << face(2);
    panel->continueButton()->setEnabled(true);
    panel->setButtonStates();
    EXPECT_TRUE(face(2).near(selected, 12)) << face(2);
}

// At 0.5 s each button is 0.4 behind the one before it in alpha, Retry first and Continue not yet
// started. The backdrop's 0.25 ceiling is reached at 1 s; at half time it holds a third of that.
TEST_F(EndPlayMenuTest, ButtonsFadeInOneAfterAnother)
{
    openEverything();
    bed.session()->challengeMode = 1;
    panel->setupContinue();
    panel->show(true);
    EXPECT_FLOAT_EQ(panel->background->getAlpha(), 0.0f);
    frame(0.5f);
    EXPECT_NEAR(panel->retryButton()->getAlpha(), 0.6f, 1e-5f);
    EXPECT_NEAR(panel->quitButton()->getAlpha(), 0.2f, 1e-5f);
    EXPECT_NEAR(panel->continueButton()->getAlpha(), 0.0f, 1e-5f);
    EXPECT_NEAR(panel->background->getAlpha(), 0.25f / 3.0f, 1e-5f);
    frame(0.5f);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(panel->button(i)->getAlpha(), 1.0f) << i;
    EXPECT_FLOAT_EQ(panel->background->getAlpha(), 0.25f);
}

TEST_F(EndPlayMenuTest, MouseOverAButtonBlocksKeysAndRightClickOutsidePicksQuit)
{
    audio::Sound* warning = bed.sounds()->warningClick();
    ASSERT_NE(warning, nullptr);
    panel->show(true);
    frame(1.0f);
    const MyGUI::IntCoord retry = panel->retryButton()->getAbsoluteCoord();
    bed.mouse().moveTo(retry.left + retry.width, retry.top + retry.height);  // the corner counts
    frame();
    // Once the pointer rests on a button, arrow keys must not move the selection. The warning
    // click's start count rising by one shows the key was refused audibly.
    ASSERT_EQ(bed.session()->mouseOverButton, 1);
    const unsigned long warnings = warning->getStartCount();
    bed.keyboard().press(OIS::KC_RIGHT);
    frame();
    EXPECT_EQ(bed.session()->selectedIndex, 0u);
    EXPECT_EQ(warning->getStartCount(), warnings + 1);
    bed.keyboard().release(OIS::KC_RIGHT);

    // Point (5,5) lies near the top of the view, well above the strip placed 148 from the bottom,
    // so the right click falls outside every button.
    bed.mouse().moveTo(5, 5);
    frame();
    bed.mouse().press(OIS::MB_Right);
    frame();
    EXPECT_EQ(bed.session()->selectedIndex, 1u);
}

// A language index the profile knows, here 0 or 1, is kept. Index 7 is reset to 0, and the English
// captions follow.
TEST_F(EndPlayMenuTest, LabelsComeFromTheProfileWithTheLanguageRepaired)
{
    const struct {
        uint32_t language, repaired;
        const char *retry, *cont, *result, *best;
    } cases[] = {
        {0, 0, "Retry", "Continue", "Result:", "Best:"},
        {1, 1, "Reintentar", "Continuar", "Resultado:", "Mejor:"},
        {7, 0, "Retry", "Continue", "Result:", "Best:"},
    };
    for (const auto& c : cases) {
        bed.settings()->Language = c.language;
        makePanel();
        EXPECT_EQ(bed.settings()->Language, c.repaired);
        EXPECT_EQ(panel->retryButton()->getCaption().asUTF8(), c.retry);
        EXPECT_EQ(panel->continueButton()->getCaption().asUTF8(), c.cont);
        EXPECT_EQ(panel->resultLabel->getCaption().asUTF8(), c.result);
        EXPECT_EQ(panel->bestLabel->getCaption().asUTF8(), c.best);
    }
    // Without profile texts the built-in captions stay and the setting is left alone.
    delete bed.session()->profile;
    bed.session()->profile = nullptr;
    bed.settings()->Language = 7;
    makePanel();
    EXPECT_EQ(bed.settings()->Language, 7u);
    // The built-in caption ends with a space that the profile's "Result:" lacks, so this also
    // proves the profile texts were not applied.
    EXPECT_EQ(panel->resultLabel->getCaption().asUTF8(), "Result: ");
    EXPECT_EQ(panel->quitButton()->getCaption().asUTF8(), "Quit");
}

TEST_F(EndPlayMenuTest, ResultAndBestBoxesShowTheirValues)
{
    EXPECT_FALSE(panel->resultBox->getVisible());
    panel->setResultText("01'02.500");
    EXPECT_TRUE(panel->resultBox->getVisible());
    // The best box stays hidden until setBestValue has supplied a best. The setResultText call at
    // the end of the test shows it once one exists.
    EXPECT_FALSE(panel->bestBox->getVisible()) << "no best was given";
    EXPECT_EQ(panel->resultValue->getCaption().asUTF8(), "01'02.500");

    const struct {
        float value;
        bool asTime;
        const char* shown;
    } bests[] = {{1234.5678f, false, "1234"}, {95.5f, true, "01'35.500"}, {3000.0f, false, "3000"}, {6761.66f, false, "6761"}};
    for (const auto& b : bests) {
        panel->setBestValue(b.value, b.asTime);
        EXPECT_EQ(panel->bestValue->getCaption().asUTF8(), b.shown);
    }
    panel->setResultText("4500");
    EXPECT_TRUE(panel->bestBox->getVisible());
}

TEST_F(EndPlayMenuTest, ASecondCreateBuildsNothing)
{
    // This counts the widgets the GUI's enumerator yields, so any widget built or freed changes
    // the total.
    auto count = [this] {
        size_t n = 0;
        for (auto e = bed.gui()->getEnumerator(); e.next();)
            ++n;
        return n;
    };
    const size_t before = count();
    MyGUI::Widget* strip = panel->menuPanel;
    // A second create must reuse the existing strip rather than add widgets. destroy() only
    // detaches, and the widgets go away in the destructor, which removes six.
    panel->create(true);
    EXPECT_EQ(count(), before);
    EXPECT_EQ(panel->menuPanel, strip);
    // After destroy the widgets stay until the panel goes.
    panel->destroy();
    EXPECT_EQ(count(), before);
    panel.reset();
    EXPECT_EQ(count(), before - 6);
}

}  // namespace

// A lost challenge's end panel shows its lose name as the reason: for every challenge of the
// catalogue, the name its built rules give says what ran out ("Failed" says nothing), and like the
// reason of a play ended on its last life, in each language, lies whole inside the result box at
// the smallest view.
TEST(EndPlayMenuLoseNames, EveryChallengeNamesItsLossWithinTheResultBox)
{
    // An 800 by 600 bed is the smallest view the lose names must fit in.
    testsupport::PanelTestBed bed(800, 600);
    GameSession* s = bed.session();
    s->setProfileName("Tester");
    s->recreateProfile();
    s->loadCampaign("TcData");
    CampaignData* c = s->campaign;
    ASSERT_TRUE(c && c->catalogueLoaded());
    Priget_EndPlayMenu panel(s, bed.gui(), bed.sounds());
    panel.show(true);
    uint32_t challenges = 0;
    std::vector<std::pair<std::string, std::string>> names;  // level, lose name
    for (uint32_t t = 0; t < c->getTierCount(); ++t)
        for (uint32_t i = 0; i < c->getChallengeCount(t); ++i, ++challenges) {
            const std::string level = c->getChallengeName(t, i);
            SCOPED_TRACE(level);
            IniSource rules;
            ASSERT_TRUE(rules.load(testsupport::gameTreeDir() + "/Data/GamePlay/" + level + ".ini"));
            // The lose name comes from the challenge's own rules file, as the built rules read it.
            const std::string name = rules.text("LOSE_CONDITION", "LC_PrintName");
            EXPECT_NE(name, "");
            EXPECT_NE(name, "Failed");
            names.push_back({level, name});
        }
    // A play that ended on its last life says so instead, in each language.
    ASSERT_NE(s->profile, nullptr);
    for (uint32_t l = 0; l < s->profile->getLanguageCount(); ++l)
        names.push_back({"destroyed_" + std::to_string(l), s->profile->getText(l, UiTextId::EndTankDestroyed)});
    for (const auto& [level, name] : names) {
        SCOPED_TRACE(level);
        panel.setResultText(name);
        ASSERT_EQ(panel.resultValue->getCaption().asUTF8(), name);
        const testsupport::TextRect text = testsupport::drawnText(panel.resultValue);
        const MyGUI::IntCoord box = panel.resultBox->getAbsoluteCoord();
        ASSERT_FALSE(text.empty());
        // A 4-pixel margin is required on each side horizontally. Vertically, the text need only
        // stay within the box.
        EXPECT_GE(text.left, box.left + 4) << name << ": " << text.width << " wide in a box of " << box.width;
        EXPECT_LE(text.left + text.width, box.right() - 4) << name;
        EXPECT_GE(text.top, box.top);
        EXPECT_LE(text.top + text.height, box.bottom());
        // Any layout fault that mentions this text fails the case.
        for (const std::string& fault : testsupport::layoutFaults())
            EXPECT_EQ(fault.find(name), std::string::npos) << fault;
        // A screenshot is kept for each name, under the level or language tag.
        testsupport::keepShot(bed.screenshot(), "end_panel_lost_" + level);
    }
    // Ten challenges are expected, matching the fixture's tiers of 3, 4 and 3.
    EXPECT_EQ(challenges, 10u);
    // names.size() equals challenges plus the language count, so this pins the profile to two
    // languages.
    EXPECT_EQ(names.size(), challenges + 2);
}
