// What the streak, multiplier and colour bar show on the real HUD (run under Xvfb) and which
// stingers they start.
#include "audio/Sound.h"
#include "core/GamePlayData.h"
#include "core/GameSession.h"
#include "core/GlobalSounds.h"
#include "play/GameRulesManager.h"
#include "play/RulesTestSupport.h"
#include "play/Priget_GameHUD.h"
#include "support/PanelTestBed.h"

#include <MyGUI.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace game_rules_hud {

namespace {

// Reads a text box's caption as UTF-8 so it can be compared with plain string literals.
std::string caption(const MyGUI::TextBox* t) { return t->getCaption().asUTF8(); }

// Rules and a real HUD on a panel test bed: the rules carry only the play data and the bed's
// sounds, and the fixture hands them a HUD built on the bed's GUI and session.
class RulesOnHud : public ::testing::Test {
protected:
    void SetUp() override
    {
        GameSession* s = bed.session();
        s->setProfileName("Tester");
        s->recreateProfile();
        rulestest::Handles h;
        h.data = &data;
        h.globalSounds = bed.sounds();
        // Built without a GUI handle, so the HUD is attached on the next line; hud stays a raw
        // pointer into the HUD the rules own.
        rules = rulestest::makeRules(h);
        // Built without a GUI, the rules made no HUD: they are given one.
        rules->hud = std::make_unique<Priget_GameHUD>(bed.gui(), s, bed.sounds());
        hud = rules->hud.get();
        hud->arrangeRows(false, true, false, false, false, false, false, false, true);
        // Five ball widgets, one for each of the five colourBalls assigned below.
        hud->createComboWidgets(5, 3);
        hud->fadeIn(1.0f);
        GameRulesManager& r = *rules;
        data.mechaVars.resize(1);
        r.UseColourSystem = r.UseComboSys = 1;
        r.colourBalls.assign(5, 0);
        r.colourStates = {{"red", Ogre::ColourValue(1.0f, 0.2f, 0.15f, 1.0f)},
                          {"green", Ogre::ColourValue(0.2f, 1.0f, 0.3f, 1.0f)}};
        r.ComboRedLineUnits = 3;
        r.ComboMinCombo = 3;
        r.ComboMinPoint = 100.0f;
        r.ComboPointMulti = 2.0f;
        // The index is one-based here: the scores these tests read land in mechaVars[0], the only
        // variable resized above.
        r.ComboMechaScoreIndx = 1;
        // With two seconds to combo, a 0.5 s update leaves the gauge at (2 - 0.5) / 2 = 0.75 of
        // its back.
        r.ComboTimeToCombo = 2.0f;
        // The streak steps to x2 at the fifth kill and to x3 at the tenth.
        r.multiplierSteps = {{5, 2.0f}, {10, 3.0f}};
    }
    // Drops the rules, and with them the HUD, while the bed's GUI and the play data still stand.
    void TearDown() override { rules.reset(); }

    // One streak frame: the words the world would set, the streak step, then the frame's reset of
    // both words.
    void killFrame(bool hit = false)
    {
        data.killReported = 1;
        data.playerHit = hit ? 1 : 0;
        rules->updateKillStreak();
        data.killReported = data.playerHit = 0;
    }
    // A missing sound counts as never started.
    static unsigned long starts(const audio::Sound* s) { return s ? s->getStartCount() : 0; }

    testsupport::PanelTestBed bed;
    GamePlayData data;
    std::unique_ptr<GameRulesManager> rules;
    Priget_GameHUD* hud = nullptr;
};

TEST_F(RulesOnHud, StreakShowsItsBonusAndAHitTakesItBack)
{
    const audio::Sound* combo = bed.sounds()->comboStinger();
    ASSERT_NE(combo, nullptr);
    const unsigned long combos = starts(combo);
    for (int i = 0; i < 4; ++i)
        killFrame();
    EXPECT_EQ(starts(combo), combos);
    killFrame();
    EXPECT_EQ(starts(combo), combos + 1) << "the fifth kill";
    EXPECT_EQ(caption(hud->bonusOverlayText), "X2 Bonus");
    EXPECT_EQ(caption(hud->multiplyRow.value), "2");
    EXPECT_FLOAT_EQ(hud->shownMultiplier, 2.0f);
    killFrame();
    EXPECT_EQ(starts(combo), combos + 1) << "kills 6 to 9 change nothing";

    // Puts a nonzero streak on the HUD so the hit's reset to 0 is visible.
    hud->setKillStreak(6.0f);
    killFrame(true);  // a kill and a hit in one frame
    EXPECT_EQ(rules->killStreak, 0u);
    EXPECT_FLOAT_EQ(data.killMultiplier, 1.0f);
    EXPECT_FLOAT_EQ(hud->shownMultiplier, 1.0f);
    EXPECT_EQ(hud->shownKillStreak, 0u);
    EXPECT_EQ(caption(hud->combosRow.value), "0");
}

TEST_F(RulesOnHud, TheBarLightsScoresGreysAndChains)
{
    const audio::Sound* kill = bed.sounds()->killStinger();
    const audio::Sound* combo = bed.sounds()->comboStinger();
    ASSERT_NE(kill, nullptr);
    const unsigned long kills = starts(kill);
    // A placed colour starts the kill stinger and opens the chain, lighting its gauge and the
    // first ball's glow.
    EXPECT_TRUE(rules->addKillColour(1));
    EXPECT_EQ(starts(kill), kills + 1);
    EXPECT_EQ(hud->chainActive, 1);
    EXPECT_EQ(hud->chainTimeFill->getAlpha(), 1.0f);
    EXPECT_EQ(hud->chainTimeBack->getAlpha(), 0.25f);
    EXPECT_EQ(hud->comboBalls[0].effect->getAlpha(), 1.0f);
    rules->updateComboTimers(0.5f);
    EXPECT_EQ(hud->chainTimeFill->getWidth(), static_cast<int>(0.75f * hud->chainTimeBack->getWidth()));

    rules->addKillColour(1);
    rules->addKillColour(1);
    rules->addKillColour(2);  // three reds score, green takes the first ball
    // Three reds at 100 points doubled per ball: 100 x 2^3 = 800.
    EXPECT_EQ(caption(hud->comboResultValue), "800");
    EXPECT_FLOAT_EQ(hud->comboResultTimer, 2.0f);
    EXPECT_FLOAT_EQ(data.mechaVars[0].value, 800.0f);
    EXPECT_EQ(hud->chainActive, 1) << "green is lit";

    rules->addKillColour(1);  // one green greys; red follows it
    hud->update(0.6f);        // the glows fade
    const testsupport::Screenshot shot = bed.screenshot();
    testsupport::keepShot(shot, "colour_bar");
    // Pixels within 60 of the colour inside ball i's on-screen rectangle of the shot.
    const auto ballColourCount = [&](uint32_t i, const testsupport::Rgb& c) {
        const MyGUI::Widget* b = hud->comboBalls[i].ball;
        return shot.countNear(c, b->getAbsoluteLeft(), b->getAbsoluteTop(), b->getWidth(), b->getHeight(), 60);
    };
    EXPECT_EQ(rules->colourBalls, (std::vector<uint32_t>{GameRulesManager::kGreyBall, 1, 0, 0, 0}));
    EXPECT_GT(ballColourCount(1, {210, 40, 30}), 100) << "ball 1 red";
    EXPECT_LT(ballColourCount(0, {210, 40, 30}), 20) << "ball 0 grey";
    // The chain-time gauge takes the red of the lit ball.
    const MyGUI::Widget* gauge = hud->chainTimeFill;
    // The red state 1.0, 0.2, 0.15 scaled to bytes is 255, 51, 38; more matching pixels than the
    // gauge is wide means more than one row of it is red.
    EXPECT_GT(shot.countNear({255, 51, 38}, gauge->getAbsoluteLeft(), gauge->getAbsoluteTop(), gauge->getWidth(),
                             gauge->getHeight(), 40),
              gauge->getWidth());

    // A full bar grows left, then chains.
    rules->colourBalls = {GameRulesManager::kGreyBall, 1, 1, 1, 1};
    // The first red fills the grey slot from the left, making the bar all red without a chain.
    rules->addKillColour(1);
    EXPECT_NE(caption(hud->bonusOverlayText), "COMBO CHAIN");
    const unsigned long killsBefore = starts(kill), combosBefore = starts(combo);
    // The bar already full, this kill closes the chain: the combo stinger starts, the kill stinger
    // does not, and the new red takes the first ball.
    rules->addKillColour(1);
    EXPECT_EQ(caption(hud->bonusOverlayText), "COMBO CHAIN");
    EXPECT_EQ(starts(combo), combosBefore + 1);
    EXPECT_EQ(starts(kill), killsBefore);
    EXPECT_EQ(rules->colourBalls, (std::vector<uint32_t>{1, 0, 0, 0, 0}));
}

TEST_F(RulesOnHud, ComboResultsPastTheHudsRangeShowItsTop)
{
    struct Case {
        const char* name;
        uint32_t balls;
        float multi;
    };
    // Thirty balls give 100 x 2^26, past a u32; a multiplier of 1e30 raised to five balls
    // overflows the float to infinity.
    for (const Case& c : {Case{"100 x 2^26", 30, 2.0f}, Case{"infinite", 5, 1.0e30f}}) {
        // The widgets are rebuilt to match each case's ball count.
        hud->createComboWidgets(c.balls, 3);
        rules->colourBalls.assign(c.balls, 1);
        rules->ComboPointMulti = c.multi;
        data.mechaVars[0].value = 0.0f;
        rules->endComboChain();
        // The caption stops at the u32 maximum while the variable keeps the full value.
        EXPECT_EQ(caption(hud->comboResultValue), "4294967295") << c.name;
        EXPECT_GT(data.mechaVars[0].value, 4294967295.0f) << c.name;
    }
}

}  // namespace

}  // namespace game_rules_hud
