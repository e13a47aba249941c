// The in-play HUD on real widgets (run under Xvfb), driven directly as the rules engine and the
// play state drive it.
#include "play/Priget_GameHUD.h"

#include "core/CampaignData.h"
#include "core/GameSession.h"
#include "core/GameSettings.h"
#include "core/PlayerProfile.h"
#include "core/Utilities.h"
#include "support/PanelTestBed.h"

#include <MyGUI.h>
#include <OgreConfigFile.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// Returns the caption as a UTF-8 std::string, so EXPECT_EQ compares it with plain string literals
// by value rather than by pointer.
std::string caption(const MyGUI::TextBox* t) { return t->getCaption().asUTF8(); }

// Checks only the red, green and blue channels, each within 1e-4, and ignores alpha; `what` labels
// the failure so a loop over several widgets shows which one broke.
void expectColour(const MyGUI::Colour& actual, float r, float g, float b, const char* what)
{
    EXPECT_NEAR(actual.red, r, 1e-4f) << what;
    EXPECT_NEAR(actual.green, g, 1e-4f) << what;
    EXPECT_NEAR(actual.blue, b, 1e-4f) << what;
}

// Walks the widget tree depth first and inserts the widget and every descendant into `out`; the
// set drops any widget that is reached twice.
void collect(MyGUI::Widget* w, std::set<MyGUI::Widget*>& out)
{
    out.insert(w);
    for (size_t i = 0; i < w->getChildCount(); ++i)
        collect(w->getChildAt(i), out);
}

// Gathers the whole widget population of the Gui by collecting the subtree under each root widget
// that the enumerator yields. Tests compare two of these sets to see which widgets were made or
// destroyed.
std::set<MyGUI::Widget*> allWidgets(MyGUI::Gui* gui)
{
    std::set<MyGUI::Widget*> out;
    for (auto e = gui->getEnumerator(); e.next();)
        collect(e.current(), out);
    return out;
}

// Each test gets its own test bed and a HUD that is built in SetUp. Tests that need other settings
// change the session or settings first and then call makeHud again.
class GameHudTest : public ::testing::Test {
protected:
    // The profile must exist and offer exactly two languages, because later tests switch between
    // languages 0 and 1 and expect index 7 to be repaired. The language is set to 0 before the HUD
    // is built because the HUD reads it when it is constructed.
    void SetUp() override
    {
        GameSession* s = bed.session();
        s->setProfileName("Tester");
        s->recreateProfile();
        ASSERT_EQ(s->profile->getLanguageCount(), 2u);
        bed.settings()->Language = 0;
        makeHud();
    }

    // Resetting first destroys the old HUD and its widgets before the new one builds its own.
    // Without the reset, make_unique would construct the new HUD while the old one still existed,
    // and both widget sets would share the Gui for a moment.
    void makeHud()
    {
        hud.reset();
        hud = std::make_unique<Priget_GameHUD>(bed.gui(), bed.session(), bed.sounds());
    }

    // As the rules engine fills a fresh HUD before the first refresh.
    void showAllRows()
    {
        // The nine flags are, in order: world, score, wave bar, lives, time, chrono, best, HP and
        // kills. A full fade-in of one second brings the stat rows to their shown alpha.
        hud->arrangeRows(true, true, true, true, true, true, true, true, true);
        hud->fadeIn(1.0f);
    }

    testsupport::PanelTestBed bed;
    std::unique_ptr<Priget_GameHUD> hud;
};

// Runs a table of cases, each pairing one action on a HUD with the checks that follow it. Every
// case starts from a freshly built HUD, so no state carries over between cases.
TEST_F(GameHudTest, SettersShowTheirCaptionsAndStartTheirTimers)
{
    struct Case {
        const char* name;
        std::function<void(Priget_GameHUD&)> act;
        std::function<void(Priget_GameHUD&)> check;
    };
    // Builds a chrono case that checks the caption on the value and on its shadow, and also the
    // stored minutes, seconds and milliseconds. For example, 61.005 s becomes 1 min, 1 s and 5 ms,
    // shown as "01'01.005". At 6000 s the minutes field grows to "100", and a negative time shows
    // all zeros.
    auto chrono = [](float s, const char* text, uint32_t m, uint32_t sec, uint32_t ms) {
        return Case{text, [s](Priget_GameHUD& h) { h.setChrono(s); },
                    [=](Priget_GameHUD& h) {
                        EXPECT_EQ(caption(h.timeRow.value), text);
                        EXPECT_EQ(caption(h.timeRow.valueShadow), text);
                        EXPECT_EQ(h.chronoMinutes, m);
                        EXPECT_EQ(h.chronoSeconds, sec);
                        EXPECT_EQ(h.chronoMillis, ms);
                    }};
    };
    const Case cases[] = {
        chrono(0.0f, "00'00.000", 0, 0, 0),
        chrono(59.999f, "00'59.999", 0, 59, 999),
        chrono(61.005f, "01'01.005", 1, 1, 5),
        chrono(6000.0f, "100'00.000", 100, 0, 0),
        chrono(-1.0f, "00'00.000", 0, 0, 0),
        {"score below 0", [](Priget_GameHUD& h) { h.setScore(-3.0f, true); },
         [](Priget_GameHUD& h) {
             // A negative score is shown as 0 and starts no pulse, even though the pulse flag is
             // set.
             EXPECT_EQ(caption(h.scoreRow.value), "0");
             EXPECT_EQ(h.scorePulse, 0.0f);
         }},
        {"score truncated", [](Priget_GameHUD& h) { h.setScore(12.9f, true); },
         [](Priget_GameHUD& h) {
             // The score is truncated, not rounded, so 12.9 shows as 12. A set pulse flag starts
             // the pulse at 1.
             EXPECT_EQ(caption(h.scoreRow.value), "12");
             EXPECT_EQ(caption(h.scoreRow.valueShadow), "12");
             EXPECT_EQ(h.scorePulse, 1.0f);
         }},
        {"streak with the Kills row hidden",
         [](Priget_GameHUD& h) {
             // With the Kills row's panel hidden, setKillStreak changes nothing: the caption, the
             // stored streak, the pulse and the Combos alpha all stay as they were built.
             h.killsRow.panel->setVisible(false);
             h.setKillStreak(3.0f);
         },
         [](Priget_GameHUD& h) {
             EXPECT_EQ(caption(h.combosRow.value), "0");
             EXPECT_EQ(h.shownKillStreak, 0u);
             EXPECT_EQ(h.combosPulse, 0.0f);
             EXPECT_EQ(h.combosRow.value->getAlpha(), 0.0f);
         }},
        {"streak 1", [](Priget_GameHUD& h) { h.setKillStreak(1.0f); },
         [](Priget_GameHUD& h) {
             // A streak of 1 updates the caption and the stored value but does not raise the
             // Combos row. The 3.7 case below shows the row coming up, truncated to 3.
             EXPECT_EQ(caption(h.combosRow.value), "1");
             EXPECT_EQ(h.shownKillStreak, 1u);
             EXPECT_EQ(h.combosPulse, 0.0f);
             EXPECT_EQ(h.combosRow.value->getAlpha(), 0.0f) << "the Combos row stays down";
         }},
        {"streak 3", [](Priget_GameHUD& h) { h.setKillStreak(3.7f); },
         [](Priget_GameHUD& h) {
             // Once the Combos row is raised, its label and value go to full alpha, and its
             // background and shadow go to half.
             EXPECT_EQ(caption(h.combosRow.value), "3");
             EXPECT_EQ(h.combosPulse, 1.0f);
             EXPECT_EQ(h.combosRow.value->getAlpha(), 1.0f);
             EXPECT_EQ(h.combosRow.label->getAlpha(), 1.0f);
             EXPECT_EQ(h.combosRow.background->getAlpha(), 0.5f);
             EXPECT_EQ(h.combosRow.valueShadow->getAlpha(), 0.5f);
         }},
        {"multiplier 1.5", [](Priget_GameHUD& h) { h.showMultiplierBonus(1.5f); },
         [](Priget_GameHUD& h) {
             // The bonus caption adds an "X" prefix and the word "Bonus" around the multiplier.
             // The bonus overlay timer starts at 3 s, the label comes up at 1 and its shadow at
             // 0.5.
             EXPECT_EQ(caption(h.multiplyRow.value), "1.5");
             EXPECT_EQ(caption(h.bonusOverlayText), "X1.5 Bonus");
             EXPECT_EQ(h.shownMultiplier, 1.5f);
             EXPECT_EQ(h.multiplyPulse, 1.0f);
             EXPECT_EQ(h.bonusTimer, 3.0f);
             EXPECT_EQ(h.multiplyRow.label->getAlpha(), 1.0f);
             EXPECT_EQ(h.multiplyRow.labelShadow->getAlpha(), 0.5f);
         }},
        {"multiplier below 0", [](Priget_GameHUD& h) { h.showMultiplierBonus(-1.0f); },
         [](Priget_GameHUD& h) {
             EXPECT_EQ(h.shownMultiplier, 1.0f);
             EXPECT_EQ(caption(h.multiplyRow.value), "0");
             EXPECT_EQ(h.bonusTimer, 0.0f);
         }},
        {"time 10", [](Priget_GameHUD& h) { h.lowValueBlink = 0, h.setTime(10.0f, true); },
         [](Priget_GameHUD& h) {
             // The act lambda uses the comma operator: it clears lowValueBlink and then calls
             // setTime. A time of 10 switches the blink on, writes "10" to the counter and to its
             // shadow, and starts the counter's pulse.
             EXPECT_EQ(h.lowValueBlink, 1);
             EXPECT_EQ(caption(h.centreCounter), "10");
             EXPECT_EQ(caption(h.centreCounterShadow), "10");
             EXPECT_EQ(h.centreCounterPulse, 1.0f);
         }},
        {"time 10.5 after the fade-in",
         [](Priget_GameHUD& h) {
             // The HUD is faded in first so the counter has a shown alpha to return to. The 0.2
             // alpha stands in for a frame halfway through a blink. At 10.5 the blink stops and
             // the counter's alpha is put back to 1.
             h.fadeIn(1.0f);
             h.centreCounter->setAlpha(0.2f);  // mid-blink
             h.setTime(10.5f, false);
         },
         [](Priget_GameHUD& h) {
             EXPECT_EQ(h.lowValueBlink, 0);
             EXPECT_EQ(h.centreCounter->getAlpha(), 1.0f);
             EXPECT_EQ(h.centreCounterPulse, 0.0f);
         }},
        {"time 10.5 before the fade-in",
         [](Priget_GameHUD& h) { h.setTime(10.5f, false); },
         [](Priget_GameHUD& h) {
             // Without a fade-in the counter keeps its built alpha of 0, even though setTime turns
             // the blink off.
             EXPECT_EQ(h.lowValueBlink, 0);
             EXPECT_EQ(h.centreCounter->getAlpha(), 0.0f) << "still hidden until the HUD fades in";
         }},
        {"HP above the maximum",
         [](Priget_GameHUD& h) {
             h.setMaxHP(100.0f);
             h.setHPBar(140.0f, true);
         },
         [](Priget_GameHUD& h) {
             // A value above the maximum fills the bar to its full 126 pixels at x 7, while the
             // caption still shows the real 140.
             EXPECT_EQ(h.hpBarClip->getCoord(), MyGUI::IntCoord(7, 3, 126, 6));
             EXPECT_EQ(h.hpBarFill->getPosition(), MyGUI::IntPoint(0, 3));
             EXPECT_EQ(caption(h.hpValue), "140");
             EXPECT_EQ(h.hpPulse, 1.0f);
         }},
        {"HP half",
         [](Priget_GameHUD& h) {
             h.setMaxHP(100.0f);
             h.setHPBar(50.0f, false);
         },
         [](Priget_GameHUD& h) {
             // At half of the maximum the clip keeps its right edge at 7 + 126 = 133 and starts at
             // 133 - 63 = 70. The fill moves to -63 so that its absolute left stays at 70 - 63 =
             // 7; the image holds still while the clip shows only its right part.
             EXPECT_EQ(h.hpBarClip->getCoord(), MyGUI::IntCoord(70, 3, 63, 6)) << "anchored at the right";
             EXPECT_EQ(h.hpBarFill->getPosition(), MyGUI::IntPoint(-63, 3));
             EXPECT_EQ(h.hpPulse, 0.0f);
         }},
        {"HP 0",
         [](Priget_GameHUD& h) {
             h.setMaxHP(100.0f);
             h.setHPBar(0.0f, false);
         },
         [](Priget_GameHUD& h) {
             EXPECT_EQ(h.hpBarClip->getWidth(), 0);
             EXPECT_EQ(caption(h.hpValue), "0");
         }},
        {"HP 0 of a maximum of 0",
         [](Priget_GameHUD& h) {
             h.setMaxHP(0.0f);
             h.setHPBar(0.0f, false);
         },
         [](Priget_GameHUD& h) {
             // With a maximum of 0 the bar is empty and not undefined. The clip sits at its right
             // edge (133), and the fill is offset by the full -126.
             EXPECT_EQ(h.hpBarClip->getWidth(), 0);
             EXPECT_EQ(h.hpBarClip->getLeft(), 133);
             EXPECT_EQ(h.hpBarFill->getLeft(), -126);
         }},
        {"wave bar half", [](Priget_GameHUD& h) { h.setWaveBar(5.0f, 10.0f, 0.0f, true); },
         [](Priget_GameHUD& h) {
             // A value of 5 between empty 0 and full 10 gives a clip 179 pixels wide at (7, 12).
             // The pulse flag starts the wave bar's pulse.
             EXPECT_EQ(h.waveBarClip->getCoord(), MyGUI::IntCoord(7, 12, 179, 6));
             EXPECT_EQ(h.waveBarPulse, 1.0f);
         }},
        {"wave bar with full equal to empty", [](Priget_GameHUD& h) { h.setWaveBar(4.0f, 4.0f, 4.0f, false); },
         [](Priget_GameHUD& h) { EXPECT_EQ(h.waveBarClip->getWidth(), 0); }},
        {"ammo 0", [](Priget_GameHUD& h) { h.setAmmo(0, false, false); },
         [](Priget_GameHUD& h) {
             // With zero ammo both weapon icons are hidden.
             EXPECT_EQ(caption(h.ammoValue), "0");
             EXPECT_FALSE(h.weaponIconFull->getVisible());
             EXPECT_FALSE(h.weaponIconFill->getVisible());
             EXPECT_EQ(h.ammoPulse, 0.0f);
         }},
        {"infinite ammo",
         [](Priget_GameHUD& h) {
             h.setAmmo(0, false, false);
             h.setAmmo(5, true, false);
         },
         [](Priget_GameHUD& h) {
             // With infinite ammo the caption becomes "---" on the value and the shadow, and the
             // visibility of the icons is not touched, so the earlier call's hidden state stays.
             EXPECT_EQ(caption(h.ammoValue), "---");
             EXPECT_EQ(caption(h.ammoValueShadow), "---");
             EXPECT_FALSE(h.weaponIconFull->getVisible()) << "the icons are left as they were";
         }},
        {"ammo 7 changed",
         [](Priget_GameHUD& h) {
             h.setAmmo(0, false, false);
             h.setAmmo(7, false, true);
         },
         [](Priget_GameHUD& h) {
             // A non-zero count shows both icons again. The changed flag starts the ammo pulse.
             EXPECT_EQ(caption(h.ammoValue), "7");
             EXPECT_TRUE(h.weaponIconFull->getVisible());
             EXPECT_TRUE(h.weaponIconFill->getVisible());
             EXPECT_EQ(h.ammoPulse, 1.0f);
         }},
        {"recharge half", [](Priget_GameHUD& h) { h.setRechargeBar(0.5f); },
         [](Priget_GameHUD& h) {
             // At half charge the clip is 29 pixels tall at y 30. The icon fill inside it is
             // placed at -29, so its absolute top stays at 30 - 29 = 1 while the clip reveals only
             // its lower half.
             EXPECT_EQ(h.rechargeClip->getCoord(), MyGUI::IntCoord(1, 30, 58, 29));
             EXPECT_EQ(h.weaponIconFill->getPosition(), MyGUI::IntPoint(0, -29));
         }},
        {"lives, wave, kills and combo result",
         [](Priget_GameHUD& h) {
             h.setLives(3, false);
             h.setWave(2, true);
             h.setKillsText(41);
             h.setComboResult(800);
         },
         [](Priget_GameHUD& h) {
             // setLives with the flag off starts no pulse. setWave with the flag on pulses and
             // starts the 3 s wave-clear overlay. setKillsText pulses with no flag at all.
             // setComboResult starts a 2 s timer and shows its panel at half alpha.
             EXPECT_EQ(caption(h.livesRow.value), "3");
             EXPECT_EQ(h.livesPulse, 0.0f);
             EXPECT_EQ(caption(h.waveRow.valueShadow), "2");
             EXPECT_EQ(h.wavePulse, 1.0f);
             EXPECT_EQ(h.waveClearTimer, 3.0f);
             EXPECT_EQ(caption(h.killsRow.value), "41");
             EXPECT_EQ(h.killsPulse, 1.0f);
             EXPECT_EQ(caption(h.comboResultValue), "800");
             EXPECT_EQ(h.comboResultTimer, 2.0f);
             EXPECT_EQ(h.comboResultPanel->getAlpha(), 0.5f);
         }},
    };
    // SCOPED_TRACE tags each failure with the case name. makeHud gives every case a fresh HUD.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeHud();
        c.act(*hud);
        c.check(*hud);
    }
}

// Each weapon of the shop has an icon the weapon box draws: its white metal bright in the box when
// the weapon is charged, and at half charge only in the lower half (the upper half shows the icon
// tinted black).
TEST_F(GameHudTest, EachShopWeaponsIconShowsInTheWeaponBox)
{
    // Reads the shop table and picks every Name="Weap..." entry that begins a line; the count of
    // five is asserted so that a changed table shows up here.
    const std::string shop = testsupport::readTextFile(testsupport::repoDataDir() + "/tables/GCampA.ini");
    const std::regex weaponName(R"(\nName="(Weap[A-Za-z]+)\")");
    std::vector<std::string> weapons;
    for (std::sregex_iterator it(shop.begin(), shop.end(), weaponName), end; it != end; ++it)
        weapons.push_back((*it)[1].str());
    ASSERT_EQ(weapons.size(), 5u);

    // A pixel counts as part of the white metal only when all three channels are at least 200.
    auto bright = [](const testsupport::Rgb& c) { return std::min({c.r, c.g, c.b}) >= 200; };
    for (const std::string& weapon : weapons) {
        SCOPED_TRACE(weapon);
        Ogre::ConfigFile ini;
        // The weapon's own ini is read with tab, colon and equals as separators and with trimming
        // on. Its WeaponIcon entry in the Data section names the icon file once the quotes are
        // stripped.
        ini.loadDirect(testsupport::repoDataDir() + "/game/Data/GamePlay/" + weapon + ".ini", "\t:=", true);
        const std::string icon = stripQuotes(ini.getSetting("WeaponIcon", "Data", ""));
        ASSERT_FALSE(icon.empty());

        // Each weapon is drawn on a fresh, faded-in HUD. A non-zero ammo count is needed because
        // zero ammo hides both weapon icons.
        makeHud();
        hud->fadeIn(1.0f);
        hud->setAmmo(5, false, false);
        hud->setWeaponIcon(icon);
        // The ammo label's text reaches into the box's top rows: the rows below it count.
        const MyGUI::IntCoord box = hud->weaponIconFull->getAbsoluteCoord();
        // `top` skips the ten rows that the ammo label overlaps; `half` is the box's midline.
        const int top = box.top + 10, half = box.top + box.height / 2;
        const testsupport::Screenshot charged = bed.screenshot();
        testsupport::keepShot(charged, "hud_weapon_" + weapon);
        // When fully charged, the box below the label must hold at least 60 bright pixels.
        EXPECT_GE(charged.countWhere(box.left, top, box.width, box.bottom() - top, bright), 60);

        hud->setRechargeBar(0.5f);
        const testsupport::Screenshot halfCharged = bed.screenshot();
        // At half charge the band above the midline must hold no bright pixel, and the band below
        // it more than 20. One row is left out on each side of the midline so that edge pixels do
        // not count.
        EXPECT_EQ(halfCharged.countWhere(box.left, top, box.width, half - 1 - top, bright), 0);
        EXPECT_GT(halfCharged.countWhere(box.left, half + 1, box.width, box.bottom() - half - 1, bright), 20);
    }
}

TEST_F(GameHudTest, MaxHPPlacesBothValuesByTheLabelsWidth)
{
    // setMaxHP rewrites the label as "/<max> :HP" on the label and on its shadow, and moves the
    // right-aligned value to match the label's new text width.
    hud->setMaxHP(5.0f);
    EXPECT_EQ(caption(hud->hpLabel), "/5 :HP");
    EXPECT_EQ(caption(hud->hpLabelShadow), "/5 :HP");
    const int narrowShadow = hud->hpValueShadow->getLeft();
    const int width5 = hud->hpLabelShadow->getTextSize().width;
    hud->setMaxHP(25000.0f);
    EXPECT_EQ(caption(hud->hpLabel), "/25000 :HP");
    const int width25000 = hud->hpLabelShadow->getTextSize().width;
    ASSERT_GT(width25000, width5);
    // The right-aligned value ends three pixels left of the label's text, its shadow one right.
    EXPECT_EQ(hud->hpValueShadow->getLeft(), narrowShadow - (width25000 - width5));
    // Both values move left by exactly the growth of the label's text width.
    EXPECT_EQ(hud->hpValue->getLeft(), -3 - width25000);
    EXPECT_EQ(hud->hpValueShadow->getLeft(), hud->hpValue->getLeft() + 1);
    // The shadow sits one pixel right of and one pixel below the value (tops 8 and 9).
    EXPECT_EQ(hud->hpValue->getTop(), 8);
    EXPECT_EQ(hud->hpValueShadow->getTop(), 9);
    EXPECT_EQ(hud->maxHP, 25000.0f);
}

TEST_F(GameHudTest, PulsesRestartAndAreCutToOne)
{
    // A pulse starts at 1. The score's pulse is 0.5 after 0.25 s, so it decays at 2 per second.
    showAllRows();
    hud->setScore(5.0f, true);
    hud->update(0.25f);
    EXPECT_FLOAT_EQ(hud->scorePulse, 0.5f);
    // Restarting puts the pulse back to 1 rather than adding to it, so 0.1 s later it reads 0.8
    // and not 1.3.
    hud->setScore(6.0f, true);  // restarted mid-run
    hud->update(0.1f);
    EXPECT_FLOAT_EQ(hud->scorePulse, 0.8f);
    // c(0.8) = 0.8 / 0.95: x = (c + 1) x 20, truncated.
    EXPECT_EQ(hud->scoreRow.panel->getLeft(), 36);
    // A pulse written above 1 is cut to 1 before it decays; the kills pulse then loses 0.18 in 0.1
    // s.
    hud->killsPulse = 5.0f;
    hud->update(0.1f);
    EXPECT_FLOAT_EQ(hud->killsPulse, 1.0f - 0.18f) << "cut to 1.0 first";
    // The right column and the corners pulse the other way.
    // At 0.963 the curve is on its way back: c = 0.74.
    hud->livesPulse = 0.963f;
    hud->hpPulse = 0.963f;
    hud->centreCounterPulse = 0.963f;
    hud->update(0.0f);
    // From their rest positions, the lives row moves 15 pixels left (867 to 852), the HP panel 8
    // left (864 to 856) and the centre counter 8 up (45 to 37).
    EXPECT_EQ(hud->livesRow.panel->getLeft(), 852);
    EXPECT_EQ(hud->hpPanel->getLeft(), 856);
    EXPECT_EQ(hud->centreCounterPanel->getTop(), 37);
    // Run out, every widget is back at its place.
    for (int i = 0; i < 120; ++i)
        hud->update(1.0f / 60.0f);
    EXPECT_EQ(hud->scoreRow.panel->getLeft(), 20);
    EXPECT_EQ(hud->livesRow.panel->getLeft(), 867);
    EXPECT_EQ(hud->hpPanel->getLeft(), 864);
    EXPECT_EQ(hud->centreCounterPanel->getTop(), 45);
    EXPECT_EQ(hud->waveBarClip->getTop(), 12);
    EXPECT_EQ(hud->ammoPanel->getLeft(), 0);
}

TEST_F(GameHudTest, OverlaysComboBoxShakeAndMultiplyRowRunDown)
{
    // Each row is a timer value and the alpha that both overlays' effect and text show for it.
    // Both overlays follow the same curve: nothing at 3 s, the text at full at 2.6 s, and nothing
    // again at 0. update(0) applies the timer without moving it.
    showAllRows();
    const struct {
        float t, effect, text;
    } overlay[] = {{3.0f, 0.0f, 0.0f}, {2.7f, 0.75f, 0.5f}, {2.6f, 0.5f, 1.0f}, {1.3f, 0.25f, 0.5f}, {0.0f, 0.0f, 0.0f}};
    for (const auto& o : overlay) {
        SCOPED_TRACE(o.t);
        hud->bonusTimer = o.t;
        hud->waveClearTimer = o.t;
        hud->update(0.0f);
        EXPECT_NEAR(hud->bonusOverlayEffect->getAlpha(), o.effect, 1e-4f);
        EXPECT_NEAR(hud->bonusOverlayText->getAlpha(), o.text, 1e-4f);
        EXPECT_NEAR(hud->waveClearOverlayEffect->getAlpha(), o.effect, 1e-4f);
        EXPECT_NEAR(hud->waveClearOverlayText->getAlpha(), o.text, 1e-4f);
    }
    // An overlay timer written above 3 s is cut to 3 before the 0.5 s is taken off, which leaves
    // 2.5.
    hud->bonusTimer = 7.0f;
    hud->update(0.5f);
    EXPECT_FLOAT_EQ(hud->bonusTimer, 2.5f) << "cut to 3.0 first";

    // The combo result holds its starting alphas for the first second. After 1.5 s in all, the
    // panel is down to 0.25, and the label and value are down to 0.5.
    hud->setComboResult(800);
    hud->update(0.5f);
    EXPECT_FLOAT_EQ(hud->comboResultPanel->getAlpha(), 0.5f) << "held for the first second";
    EXPECT_FLOAT_EQ(hud->comboResultValue->getAlpha(), 1.0f);
    hud->update(1.0f);
    EXPECT_FLOAT_EQ(hud->comboResultPanel->getAlpha(), 0.25f);
    EXPECT_FLOAT_EQ(hud->comboResultLabel->getAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(hud->comboResultValue->getAlpha(), 0.5f);

    // During a one-second shake the root moves away from the origin at some frame, and never by
    // more than 5 pixels on either axis.
    hud->shakeTimer = 1.0f;
    bool moved = false;
    for (int i = 0; i < 30; ++i) {
        hud->update(1.0f / 60.0f);
        moved = moved || hud->hudRoot->getPosition() != MyGUI::IntPoint(0, 0);
        EXPECT_LE(std::abs(hud->hudRoot->getLeft()), 5);
        EXPECT_LE(std::abs(hud->hudRoot->getTop()), 5);
    }
    EXPECT_TRUE(moved);
    // Another 40 frames bring the total past one second. The timer ends at exactly 0 and the root
    // returns to (0, 0).
    for (int i = 0; i < 40; ++i)
        hud->update(1.0f / 60.0f);
    EXPECT_EQ(hud->shakeTimer, 0.0f);
    EXPECT_EQ(hud->hudRoot->getPosition(), MyGUI::IntPoint(0, 0));

    // Two seconds of updates do not lower the row while the multiplier stays above 1.
    hud->showMultiplierBonus(2.0f);
    for (int i = 0; i < 4; ++i)
        hud->update(0.5f);
    EXPECT_EQ(hud->multiplyRow.value->getAlpha(), 1.0f) << "stays up while the multiplier is above 1";
    // Once the multiplier is back at 1, the row fades at 1 per second from its shown levels. After
    // 0.5 s the value is at 0.5 and the background at 0.25; after 1 s everything in the row is at
    // 0.
    hud->showMultiplierBonus(-1.0f);  // back to 1.0
    hud->update(0.5f);
    EXPECT_FLOAT_EQ(hud->multiplyRow.value->getAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(hud->multiplyRow.background->getAlpha(), 0.25f);
    hud->update(0.5f);
    EXPECT_EQ(hud->multiplyRow.label->getAlpha(), 0.0f);
    EXPECT_EQ(hud->multiplyRow.panel->getAlpha(), 0.0f);
}

TEST_F(GameHudTest, FlashHoldsBlueThenPassesWhiteToOrange)
{
    // Only the blue channel is read, at one pixel on the right end of the World row's dark box.
    showAllRows();
    // Background colours are read back as pixels: the right end of the World row's dark box.
    auto backgroundBlue = [this] { return bed.screenshot().at(145, 37).b; };
    const int black = backgroundBlue();
    // flashHit tints the box blue at once and turns the text colour to (0, 0.5, 1).
    hud->flashHit();
    const int tinted = backgroundBlue();
    EXPECT_GT(tinted, black + 10) << "the held tint is blue";
    expectColour(hud->scoreRow.value->getTextColour(), 0.0f, 0.5f, 1.0f, "score held");
    // While flashHold is set, update does not run the flash timer down.
    hud->update(1.0f);
    EXPECT_EQ(hud->flashTimer, 2.0f) << "held";
    expectColour(hud->ammoValue->getTextColour(), 0.0f, 0.5f, 1.0f, "ammo held");
    // The rules engine releases it.
    hud->flashTimer = 2.0f;
    hud->flashHold = 0;
    hud->update(1.0f);
    // One second in, the texts have passed through white, and the centre counter is at (1, 0.75,
    // 0.5). The box's blue then lies between the tint and black.
    expectColour(hud->timeRow.value->getTextColour(), 1.0f, 1.0f, 1.0f, "white at t 1");
    expectColour(hud->centreCounter->getTextColour(), 1.0f, 0.75f, 0.5f, "counter at t 1");
    const int halfway = backgroundBlue();
    EXPECT_LT(halfway, tinted);
    EXPECT_GT(halfway, black);
    // The extra 1.5 s overshoots the time that is left, so the timer stops at 0. The texts end in
    // orange and the box is back to black within 2 levels.
    hud->update(1.5f);
    EXPECT_EQ(hud->flashTimer, 0.0f);
    for (const MyGUI::TextBox* t : {hud->bestRow.value, hud->waveRow.value, hud->hpValue, hud->centreCounter})
        expectColour(t->getTextColour(), 1.0f, 0.5f, 0.0f, "orange at the end");
    EXPECT_NEAR(backgroundBlue(), black, 2) << "black again at the end";
    // The World value ends in (0, 0.5, 1), not in orange like the other values.
    expectColour(hud->worldRow.value->getTextColour(), 0.0f, 0.5f, 1.0f, "the flash leaves the World value");
}

TEST_F(GameHudTest, FadeInShowsTheStatsAndShowResultTakesThemAway)
{
    // Right after the build, the stat values are at alpha 0 while the medal rows are at 1.
    hud->setComboResult(100);
    EXPECT_EQ(hud->scoreRow.value->getAlpha(), 0.0f) << "hidden at the end of the build";
    EXPECT_EQ(hud->goldRow.value->getAlpha(), 1.0f) << "the medal rows are not hidden";
    // The fade-in sets the stats to the elapsed fraction and their shadows and backgrounds to half
    // of it: 0.25 gives 0.25 and 0.125.
    hud->fadeIn(0.25f);
    EXPECT_FLOAT_EQ(hud->scoreRow.value->getAlpha(), 0.25f);
    EXPECT_FLOAT_EQ(hud->scoreRow.valueShadow->getAlpha(), 0.125f);
    EXPECT_FLOAT_EQ(hud->hpBarBackground->getAlpha(), 0.125f);
    // The second call takes the total past one second. The timer stops at 0 and every faded widget
    // reaches its final alpha: 1 for texts and fills, 0.5 for backgrounds, shadows and the chain
    // bar.
    hud->fadeIn(1.0f);
    EXPECT_EQ(hud->fadeInTimer, 0.0f);
    for (const MyGUI::Widget* w :
         {static_cast<MyGUI::Widget*>(hud->worldRow.label), static_cast<MyGUI::Widget*>(hud->waveRow.value),
          hud->waveBarFill, hud->waveBarPanel, static_cast<MyGUI::Widget*>(hud->ammoValue), hud->hpBarFill,
          static_cast<MyGUI::Widget*>(hud->weaponIconFill), hud->chainBarMarker})
        EXPECT_EQ(w->getAlpha(), 1.0f);
    for (const MyGUI::Widget* w : {static_cast<MyGUI::Widget*>(hud->livesRow.background),
                                   static_cast<MyGUI::Widget*>(hud->hpValueShadow), hud->chainBar})
        EXPECT_EQ(w->getAlpha(), 0.5f);
    // Clips and row panels are left at 0 by the fade.
    EXPECT_EQ(hud->waveBarClip->getAlpha(), 0.0f) << "clips are not faded in";
    EXPECT_EQ(hud->scoreRow.panel->getAlpha(), 0.0f);
    // Once the fade-in is done, calling it again changes nothing.
    hud->fadeIn(1.0f);  // nothing once done
    EXPECT_EQ(hud->timeRow.value->getAlpha(), 1.0f);

    hud->showMultiplierBonus(3.0f);
    // showResult lowers the stats by the elapsed fraction, so shadows and backgrounds fall to half
    // of that (0.375). The wave bar panel and the multiply row drop to 0 at once. The combo
    // result's value takes the same alpha as its label.
    hud->showResult(0.25f);
    EXPECT_FLOAT_EQ(hud->timeRow.value->getAlpha(), 0.75f);
    EXPECT_FLOAT_EQ(hud->timeRow.background->getAlpha(), 0.375f);
    EXPECT_EQ(hud->waveBarPanel->getAlpha(), 0.0f);
    EXPECT_EQ(hud->multiplyRow.value->getAlpha(), 0.0f);
    EXPECT_FLOAT_EQ(hud->comboResultLabel->getAlpha(), 0.25f);
    EXPECT_FLOAT_EQ(hud->comboResultValue->getAlpha(), 0.25f) << "follows the label";
    // Past one second the result fade ends with its timer at 0 and the HUD's texts and panels at
    // 0.
    hud->showResult(1.0f);
    EXPECT_EQ(hud->resultFadeTimer, 0.0f);
    EXPECT_EQ(hud->livesRow.label->getAlpha(), 0.0f);
    EXPECT_EQ(hud->comboResultPanel->getAlpha(), 0.0f);

    // fadeOut takes the elapsed time straight off each widget's current alpha: 0.5 - 0.3 = 0.2 and
    // 1 - 0.3 = 0.7. A second call stops at 0.
    hud->bonusOverlayText->setAlpha(0.5f);
    hud->combosRow.value->setAlpha(1.0f);
    hud->fadeOut(0.3f);
    EXPECT_FLOAT_EQ(hud->bonusOverlayText->getAlpha(), 0.2f);
    EXPECT_FLOAT_EQ(hud->combosRow.value->getAlpha(), 0.7f);
    hud->fadeOut(0.3f);
    EXPECT_EQ(hud->bonusOverlayText->getAlpha(), 0.0f);
}

TEST_F(GameHudTest, ComboBallsMarkerAndChainGauge)
{
    // The chain bar stays hidden until combo widgets are made. Before that, setting a ball's state
    // and updating must do nothing.
    EXPECT_FALSE(hud->chainBar->getVisible());
    hud->setComboBallState(0, "red");  // no balls yet: nothing happens
    hud->update(0.1f);

    // With five balls and the marker at 3, the bar is 184 by 40. Each 32-pixel ball sits 36 pixels
    // after the one before it, starting at x 4, and its glow shares its coordinates but sets its
    // own alpha.
    hud->createComboWidgets(5, 3);
    EXPECT_TRUE(hud->chainBar->getVisible());
    EXPECT_TRUE(hud->chainTimeFill->getVisible());
    EXPECT_TRUE(hud->chainTimeBack->getVisible());
    EXPECT_EQ(hud->chainBar->getSize(), MyGUI::IntSize(184, 40));
    ASSERT_EQ(hud->comboBallCount, 5u);
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(hud->comboBalls[i].ball->getCoord(), MyGUI::IntCoord(4 + 36 * i, 4, 32, 32)) << i;
        EXPECT_EQ(hud->comboBalls[i].effect->getCoord(), hud->comboBalls[i].ball->getCoord()) << i;
        EXPECT_EQ(hud->comboBalls[i].ball->getAlpha(), 0.0f);
        EXPECT_FALSE(hud->comboBalls[i].effect->getInheritsAlpha());
    }
    EXPECT_TRUE(hud->chainBarMarker->getVisible());
    EXPECT_EQ(hud->chainBarMarker->getPosition(), MyGUI::IntPoint(109, 0));
    // The time gauge starts at its full 364 pixels, and its width follows the fraction: 0.5 gives
    // 182 and 0 gives 0.
    EXPECT_EQ(hud->chainTimeFill->getWidth(), 364) << "starts full";
    hud->setChainTimeFraction(0.5f);
    EXPECT_EQ(hud->chainTimeFill->getWidth(), 182);
    hud->setChainTimeFraction(0.0f);
    EXPECT_EQ(hud->chainTimeFill->getWidth(), 0);

    // The fade-in brings the balls to full alpha but leaves their glows at 0.
    hud->fadeIn(1.0f);
    EXPECT_EQ(hud->comboBalls[4].ball->getAlpha(), 1.0f);
    EXPECT_EQ(hud->comboBalls[4].effect->getAlpha(), 0.0f) << "the glows are not faded in";
    // Lighting a ball sets its glow to 1. An index past the last ball is ignored. The glow then
    // loses half of its alpha in 0.25 s.
    hud->setComboBallState(2, "green");
    EXPECT_EQ(hud->comboBalls[2].effect->getAlpha(), 1.0f);
    hud->setComboBallState(5, "green");  // past the last ball
    hud->update(0.25f);
    EXPECT_FLOAT_EQ(hud->comboBalls[2].effect->getAlpha(), 0.5f);

    // The gauge fades while no chain is lit, and holds while one is.
    hud->chainTimeFill->setAlpha(1.0f);
    // While a chain is active the gauge keeps its alpha. Without one it fades at 3 per second,
    // going from 1 to 0.7 in 0.1 s.
    hud->chainActive = 1;
    hud->update(0.1f);
    EXPECT_EQ(hud->chainTimeFill->getAlpha(), 1.0f);
    hud->chainActive = 0;
    hud->update(0.1f);
    EXPECT_FLOAT_EQ(hud->chainTimeFill->getAlpha(), 0.7f);

    // With five balls, the marker is hidden for 0 and for 5 and 9, neither of which is below the
    // ball count.
    for (uint32_t marker : {0u, 5u, 9u}) {
        makeHud();
        hud->createComboWidgets(5, marker);
        EXPECT_FALSE(hud->chainBarMarker->getVisible()) << marker;
    }
}

TEST_F(GameHudTest, ArrangeRowsShowsAndStacksTheRows)
{
    // Visible rows among World, Best, Score and Time take slots 35 pixels apart starting at y 15.
    // Kills, Combos and Multiply always take the next three slots, even when the Kills row is
    // hidden. The Time row follows the chrono flag, while the centre counter follows the time
    // flag.
    struct Case {
        const char* name;
        bool world, score, waveBar, lives, time, chrono, best, hp, kill;
        int worldY, bestY, scoreY, timeY, killsY, combosY, multiplyY;  // -1: not looked at
    } cases[] = {
        {"World and Best", true, false, false, false, false, false, true, true, true, 15, 50, -1, -1, 85, 120, 155},
        {"none of the four", false, false, false, false, false, false, false, true, false, -1, -1, -1, -1, 15, 50, 85},
        {"all", true, true, true, true, true, true, true, true, true, 15, 50, 85, 120, 155, 190, 225},
        {"Score and Time", false, true, false, true, true, true, false, false, true, -1, -1, 15, 50, 85, 120, 155},
        {"wave bar without lives", false, true, true, false, false, false, false, true, true, -1, -1, 15, -1, 50, 85,
         120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeHud();
        hud->arrangeRows(c.world, c.score, c.waveBar, c.lives, c.time, c.chrono, c.best, c.hp, c.kill);
        EXPECT_EQ(hud->worldRow.panel->getVisible(), c.world);
        EXPECT_EQ(hud->bestRow.panel->getVisible(), c.best);
        EXPECT_EQ(hud->scoreRow.panel->getVisible(), c.score);
        // The Wave row and the wave bar need both the lives flag and the wave bar flag.
        EXPECT_EQ(hud->waveRow.panel->getVisible(), c.lives && c.waveBar);
        EXPECT_EQ(hud->waveBarPanel->getVisible(), c.lives && c.waveBar);
        EXPECT_EQ(hud->livesRow.panel->getVisible(), c.lives);
        EXPECT_EQ(hud->centreCounterPanel->getVisible(), c.time);
        EXPECT_EQ(hud->timeRow.panel->getVisible(), c.chrono);
        EXPECT_EQ(hud->hpPanel->getVisible(), c.hp);
        EXPECT_EQ(hud->killsRow.panel->getVisible(), c.kill);
        const std::pair<const HudStatRow*, int> places[] = {
            {&hud->worldRow, c.worldY}, {&hud->bestRow, c.bestY},     {&hud->scoreRow, c.scoreY},
            {&hud->timeRow, c.timeY},   {&hud->killsRow, c.killsY},   {&hud->combosRow, c.combosY},
            {&hud->multiplyRow, c.multiplyY}};
        for (const auto& [row, y] : places) {
            if (y >= 0) {
                EXPECT_EQ(row->panel->getPosition(), MyGUI::IntPoint(20, y)) << caption(row->label);
            }
        }
        // Without the HP corner the weapon panel moves 20 pixels lower, from y 643 to y 663.
        EXPECT_EQ(hud->weaponPanel->getPosition(), c.hp ? MyGUI::IntPoint(904, 643) : MyGUI::IntPoint(904, 663));
    }
}

TEST_F(GameHudTest, AChallengeShowsItsBestOnlyOnceFinished)
{
    // The campaign's first challenge is made playable by clearing its point and step requirements;
    // the assert confirms it is not points-locked. Its best is set as a time, to be read back by
    // arrangeRows.
    GameSession* s = bed.session();
    s->loadCampaign("TcData");
    ASSERT_TRUE(s->campaign->catalogueLoaded());
    s->challengeMode = 1;
    s->selectedTier = 0;
    s->selectedChallenge = 0;
    ChallengeDef* challenge = s->campaign->getChallenge(0, 0);
    ASSERT_NE(challenge, nullptr);
    challenge->requiredPoints = 0;
    challenge->requiredStep = 0;
    ASSERT_NE(s->campaign->getChallengeStatus(0, 0), ChallengeStatus::PointsLocked);
    challenge->best = 95.25f;
    challenge->resultIsTime = true;

    // A challenge that has never been finished shows no Best row, so Score takes the first slot.
    challenge->timesFinished = 0;
    hud->arrangeRows(false, true, false, false, false, false, false, true, true);
    EXPECT_FALSE(hud->bestRow.panel->getVisible()) << "never finished";
    EXPECT_EQ(hud->scoreRow.panel->getTop(), 15);

    // The HUD is rebuilt because arrangeRows reads the challenge when it is called. Once the
    // challenge is finished, its best shows in time format (95.25 s as "01'35.250") and takes the
    // first slot, which pushes Score and Kills down one slot each.
    challenge->timesFinished = 2;
    makeHud();
    hud->arrangeRows(false, true, false, false, false, false, false, true, true);
    EXPECT_TRUE(hud->bestRow.panel->getVisible());
    EXPECT_EQ(caption(hud->bestRow.value), "01'35.250");
    EXPECT_EQ(hud->bestRow.panel->getTop(), 15);
    EXPECT_EQ(hud->scoreRow.panel->getTop(), 50) << "the best counts as shown";
    EXPECT_EQ(hud->killsRow.panel->getTop(), 85);

    // A locked challenge shows none.
    s->campaign->getChallenge(0, 0)->requiredPoints = 1000000;
    ASSERT_EQ(s->campaign->getChallengeStatus(0, 0), ChallengeStatus::PointsLocked);
    makeHud();
    hud->arrangeRows(false, true, false, false, false, false, false, true, true);
    EXPECT_FALSE(hud->bestRow.panel->getVisible());
}

TEST_F(GameHudTest, BestValuesMedalTargetsAndLabelTexts)
{
    const struct {
        float value;
        bool asTime;
        const char* text;
    } values[] = {{95.25f, true, "01'35.250"}, {2500.0f, false, "2500"}, {12.5f, false, "12"}, {1234567.9f, false, "1234567"}, {-4.0f, true, "00'00.000"}};
    // Best and World share one format: a time as mm'ss.mmm clamped at zero, and a number truncated
    // toward zero, so 12.5 shows as 12 and 1234567.9 as 1234567.
    for (const auto& v : values) {
        hud->setBestValue(v.value, v.asTime);
        hud->setWorldValue(v.value, v.asTime);
        EXPECT_EQ(caption(hud->bestRow.value), v.text);
        EXPECT_EQ(caption(hud->bestRow.valueShadow), v.text);
        EXPECT_EQ(caption(hud->worldRow.value), v.text);
    }
    // Shown medal targets copy the three strings into the gold, silver and bronze values. Hidden
    // targets still write the given (here empty) strings.
    hud->setMedalTargets(true, "3000", "02'00.000", "1000");
    EXPECT_TRUE(hud->goldRow.panel->getVisible());
    EXPECT_EQ(caption(hud->silverRow.value), "02'00.000");
    EXPECT_EQ(caption(hud->bronzeRow.valueShadow), "1000");
    hud->setMedalTargets(false, "", "", "");
    EXPECT_FALSE(hud->silverRow.panel->getVisible());
    EXPECT_EQ(caption(hud->goldRow.value), "");

    struct Case {
        uint32_t language, repaired;
        const char *score, *ammo, *comboResult, *wave, *waveClear, *gold;
    } cases[] = {
        {0, 0, "Score", ":Ammo", "Combo Result:", "Wave", "WAVE CLEAR", "Gold"},
        {1, 1, "Puntos", ":Munici\xC3\xB3n", "Resultado combo:", "Oleada", "OLEADA SUPERADA", "Oro"},
        {7, 0, "Score", ":Ammo", "Combo Result:", "Wave", "WAVE CLEAR", "Gold"},
    };
    // Each language builds a fresh HUD. Index 7 is past the two languages, so building the HUD
    // puts the setting back to 0 and shows the English labels. The World label and the HP label
    // keep the layout's captions in every language.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        bed.settings()->Language = c.language;
        makeHud();
        EXPECT_EQ(bed.settings()->Language, c.repaired);
        EXPECT_EQ(caption(hud->scoreRow.label), c.score);
        EXPECT_EQ(caption(hud->scoreRow.labelShadow), c.score);
        EXPECT_EQ(caption(hud->ammoLabel), c.ammo);
        EXPECT_EQ(caption(hud->ammoLabelShadow), c.ammo);
        EXPECT_EQ(caption(hud->comboResultLabel), c.comboResult);
        for (const MyGUI::TextBox* t : {hud->waveBarLabel, hud->waveBarLabelShadow, hud->waveRow.label,
                                        hud->waveRow.labelShadow})
            EXPECT_EQ(caption(t), c.wave);
        EXPECT_EQ(caption(hud->waveClearOverlayText), c.waveClear);
        EXPECT_EQ(caption(hud->goldRow.label), c.gold);
        EXPECT_EQ(caption(hud->worldRow.label), "World") << "kept from the layout";
        EXPECT_EQ(caption(hud->hpLabel), "/xxx :HP");
    }

    // A bar that shows no wave (the beacon's light) says what it shows, in the language; the Wave
    // row keeps its word, and so does the bar given a text the tables do not have.
    const struct {
        uint32_t language;
        UiTextId id;
        const char* bar;
    } bars[] = {{0, UiTextId::HudBarLight, "Light"}, {1, UiTextId::HudBarLight, "Luz"},
                {1, UiTextId::HudBarWrecks, "Derribos"}, {0, static_cast<UiTextId>(900), "Wave"}};
    // setWaveBarText changes only the bar's label and its shadow; the Wave row keeps its own word.
    // An id with no text, such as 900, leaves the bar at "Wave".
    for (const auto& b : bars) {
        SCOPED_TRACE(b.bar);
        bed.settings()->Language = b.language;
        makeHud();
        hud->setWaveBarText(b.id);
        EXPECT_EQ(caption(hud->waveBarLabel), b.bar);
        EXPECT_EQ(caption(hud->waveBarLabelShadow), b.bar);
        EXPECT_EQ(caption(hud->waveRow.label), b.language == 0 ? "Wave" : "Oleada");
        // Labels set again (a language change) keep the bar's own.
        hud->setLabelTexts();
        EXPECT_EQ(caption(hud->waveBarLabel), b.bar);
    }

    // Without profile texts the layout's captions stay and the setting is left alone.
    delete bed.session()->profile;
    bed.session()->profile = nullptr;
    bed.settings()->Language = 7;
    makeHud();
    EXPECT_EQ(bed.settings()->Language, 7u);
    EXPECT_EQ(caption(hud->ammoLabel), ":Ammo");
    EXPECT_EQ(caption(hud->comboResultLabel), "Combo Result:");
    EXPECT_EQ(caption(hud->timeRow.label), "Time");
    // The added texts' English stands in.
    hud->setWaveBarText(UiTextId::HudBarLight);
    EXPECT_EQ(caption(hud->waveBarLabel), "Light");
}

TEST_F(GameHudTest, LayoutAt1024x768)
{
    // Positions in the default 1024x768 test bed, relative to each widget's parent. World and Best
    // share (20, 15) until arrangeRows stacks the rows.
    const std::pair<const MyGUI::Widget*, MyGUI::IntPoint> places[] = {
        {hud->livesRow.panel, {867, 15}},    {hud->waveRow.panel, {867, 45}},    {hud->goldRow.panel, {867, 105}},
        {hud->bronzeRow.panel, {867, 165}},  {hud->waveBarPanel, {327, 15}},     {hud->chainBar, {332, 668}},
        {hud->chainTimeBack, {332, 662}},    {hud->chainTimeFill, {332, 662}},   {hud->comboResultPanel, {422, 613}},
        {hud->centreCounterPanel, {457, 45}}, {hud->weaponPanel, {904, 643}},    {hud->hpPanel, {864, 728}},
        {hud->bonusOverlayPanel, {192, 658}}, {hud->waveClearOverlayPanel, {192, 80}},
        {hud->worldRow.panel, {20, 15}},     {hud->bestRow.panel, {20, 15}},     {hud->multiplyRow.panel, {20, 190}},
        {hud->weaponIconBackground, {35, 20}}};
    for (const auto& [w, p] : places)
        EXPECT_EQ(w->getPosition(), p);
    // The full-screen black dip sits on its own layer below the HUD and starts opaque, while the
    // HUD root starts fully transparent. The bonus overlay sits on a layer above the HUD.
    EXPECT_EQ(hud->blackDip->getCoord(), MyGUI::IntCoord(0, 0, 1024, 768));
    EXPECT_EQ(hud->blackDip->getLayer()->getName(), "Backgound2");
    EXPECT_EQ(hud->hudRoot->getLayer()->getName(), "GameHud");
    EXPECT_EQ(hud->bonusOverlayPanel->getLayer()->getName(), "OverHud");
    EXPECT_EQ(hud->blackDip->getAlpha(), 1.0f);
    EXPECT_EQ(hud->hudRoot->getAlpha(), 0.0f);
    EXPECT_EQ(hud->created, 1);

    // Only the black dip and the root let alpha through to their children.
    std::set<MyGUI::Widget*> hudWidgets;
    for (MyGUI::Widget* top : {static_cast<MyGUI::Widget*>(hud->hudRoot), hud->bonusOverlayPanel,
                               hud->waveClearOverlayPanel})
        collect(top, hudWidgets);
    hudWidgets.erase(hud->hudRoot);
    for (const MyGUI::Widget* w : hudWidgets)
        EXPECT_FALSE(w->getInheritsAlpha()) << "at " << w->getAbsoluteCoord().print();
    EXPECT_TRUE(hud->hudRoot->getInheritsAlpha());

    // The ammo value ends three pixels left of the label's text in the label's language.
    const int ammoLeft = hud->ammoValue->getLeft();
    EXPECT_EQ(ammoLeft, -3 - hud->ammoLabel->getTextSize().width);
    EXPECT_LT(ammoLeft, -20);
    bed.settings()->Language = 1;
    makeHud();
    EXPECT_EQ(caption(hud->ammoLabel), ":Munici\xC3\xB3n");
    EXPECT_EQ(hud->ammoValue->getLeft(), -3 - hud->ammoLabel->getTextSize().width);
    EXPECT_LT(hud->ammoValue->getLeft(), ammoLeft);
    EXPECT_EQ(hud->ammoValueShadow->getLeft(), hud->ammoValue->getLeft() + 1);
}

TEST_F(GameHudTest, ASecondBuildMakesNothingAndTheDestructorLeavesNothing)
{
    // The fixture's HUD is destroyed first, so the baseline holds only the bed's own widgets.
    hud.reset();
    const std::set<MyGUI::Widget*> before = allWidgets(bed.gui());
    makeHud();
    hud->createComboWidgets(6, 2);
    const std::set<MyGUI::Widget*> built = allWidgets(bed.gui());
    // A full build with six combo balls adds well over 100 widgets.
    EXPECT_GT(built.size(), before.size() + 100);
    // Calling buildLayout a second time adds no widgets.
    hud->buildLayout();
    EXPECT_EQ(allWidgets(bed.gui()).size(), built.size());
    hud.reset();
    // The destructor removes every widget the HUD made, which brings the set back to the exact
    // baseline.
    EXPECT_EQ(allWidgets(bed.gui()), before);
}

TEST(GameHudOddWidth, HalvingTruncates)
{
    // On a window one pixel narrower than 1024, the wave bar, the lives row and the chain bar each
    // sit one pixel further left than at 1024 (326, 866 and 331 against 327, 867 and 332).
    testsupport::PanelTestBed bed(1023, 768);
    Priget_GameHUD hud(bed.gui(), bed.session(), bed.sounds());
    EXPECT_EQ(hud.waveBarPanel->getLeft(), 326);
    EXPECT_EQ(hud.livesRow.panel->getLeft(), 866);
    EXPECT_EQ(hud.chainBar->getLeft(), 331);
}

// A HUD with sample values, as a play shows it, kept as a picture for a person to look at.
TEST_F(GameHudTest, LookWithSampleValues)
{
    // These calls run in the order the game uses: the values and rows are set up, then the fade-in
    // runs, then the live values are set. A final update(0.3) moves the pulses, the bonus overlay
    // and the ball glow partway along.
    hud->setLives(3, false);
    hud->setMaxHP(250.0f);
    hud->setHPBar(180.0f, false);
    hud->setWave(2, false);
    hud->setAmmo(12, false, false);
    hud->setWeaponIcon("WRocketL.png");
    hud->setRechargeBar(0.6f);
    hud->arrangeRows(true, true, true, true, true, true, true, true, true);
    hud->setBestValue(15200.0f, false);
    hud->setWorldValue(48000.0f, false);
    hud->setMedalTargets(true, "20000", "12000", "6000");
    hud->createComboWidgets(6, 3);
    hud->fadeIn(1.0f);
    hud->setScore(12345.6f, false);
    hud->setChrono(75.5f);
    hud->setTime(42.0f, false);
    hud->setWaveBar(6.0f, 10.0f, 0.0f, false);
    hud->setKillsText(17);
    hud->setKillStreak(4.0f);
    hud->showMultiplierBonus(2.0f);
    hud->setComboBallState(0, "red");
    hud->setComboBallState(1, "red");
    hud->setComboBallState(2, "green");
    hud->setComboBallState(3, "grey");
    hud->chainActive = 1;
    hud->chainTimeFill->setAlpha(1.0f);
    hud->chainTimeFill->setColour(MyGUI::Colour(1.0f, 0.2f, 0.15f, 1.0f));
    hud->chainTimeBack->setAlpha(0.25f);
    hud->setChainTimeFraction(0.6f);
    hud->setComboResult(800);
    hud->update(0.3f);  // the bonus text is up, the ball glows half gone
    const testsupport::Screenshot shot = bed.screenshot();
    // The picture is written to a screenshots folder beside the game tree, and the folder is
    // created if it is missing.
    const std::string folder = testsupport::gameTreeDir() + "/../screenshots";
    std::filesystem::create_directories(folder);
    shot.savePng(folder + "/game_hud.png");

    // The score's orange digits in its row, the HP fill's amber in its corner, a red ball.
    const testsupport::Rgb orange{255, 128, 0};
    // With every row shown, Score is the third slot at y 85. The orange search covers its value's
    // area, 13 pixels down, with a tolerance of 40.
    EXPECT_GT(shot.countNear(orange, 30, 85 + 13, 100, 19, 40), 20);
    // The amber is looked for in the HP clip's area: the HP panel at (864, 728) plus the clip's
    // offset of (7, 3), 126 by 6 pixels.
    EXPECT_GT(shot.countNear({255, 175, 60}, 864 + 7, 728 + 3, 126, 6, 60), 40);
    // The red is looked for over the first ball: the chain bar at (332, 668) plus the ball's
    // offset of (4, 4), 32 pixels square.
    EXPECT_GT(shot.countNear({210, 40, 30}, 332 + 4, 668 + 4, 32, 32, 60), 100);
    // The recharged lower 34 rows of the icon show the weapon's own colours over the black full
    // icon; the rows above stay black.
    const testsupport::Rgb black{0, 0, 0};
    // Above the recharged part (here 60 percent) the icon stays mostly black. The lower band must
    // hold fewer than 100 near-black pixels.
    EXPECT_GT(shot.countNear(black, 950, 668, 38, 16, 4), 300);
    EXPECT_LT(shot.countNear(black, 950, 692, 38, 26, 4), 100);
    // The dip darkens the top edge over the bed's green, the middle keeps it.
    EXPECT_LT(shot.at(512, 3).g, shot.at(512, 384).g - 40);
}

// Every text of the HUD stays on its dark bar, in either language, with the longest values a play
// shows: a stat row's label and value with their shadows within the row's bar, the wave bar's word
// within the wave bar, the HP corner's texts within the HP bar. What is drawn is measured: the
// window with the texts against the window without them, about each bar. (A window a process:
// one test for each size.)
void expectHudTextsWithinTheirBars(const MyGUI::IntSize& size)
{
    // Each size builds its own bed, and both languages are checked in it. Every value is the
    // widest a play shows, so the check holds for the longest texts. update(0) applies all the
    // state without moving any timer.
    testsupport::PanelTestBed bed(size.width, size.height);
    GameSession* s = bed.session();
    s->setProfileName("Tester");
    s->recreateProfile();
    ASSERT_EQ(s->profile->getLanguageCount(), 2u);
    for (uint32_t language : {0u, 1u}) {
        SCOPED_TRACE("language " + std::to_string(language));
        bed.settings()->Language = language;
        Priget_GameHUD hud(bed.gui(), s, bed.sounds());
        hud.arrangeRows(true, true, true, true, true, true, true, true, true);
        hud.setMedalTargets(true, "59'59.999", "59'59.999", "59'59.999");
        hud.setBestValue(9999999.0f, false);
        hud.setWorldValue(3599.999f, true);
        hud.setLives(99, false);
        hud.setWave(99, false);
        hud.setMaxHP(25000.0f);
        hud.setHPBar(25000.0f, false);
        hud.fadeIn(1.0f);
        hud.setScore(9999999.0f, false);
        hud.setChrono(3599.999f);
        hud.setKillsText(9999);
        hud.setKillStreak(99.0f);
        hud.showMultiplierBonus(10.5f);
        hud.setComboResult(9999999);
        hud.update(0.0f);

        struct Bar {
            std::string what;
            MyGUI::Widget* bar;
            std::vector<MyGUI::TextBox*> texts;
        };
        std::vector<Bar> bars;
        const std::pair<const char*, HudStatRow*> rows[] = {
            {"World", &hud.worldRow}, {"Best", &hud.bestRow},     {"Score", &hud.scoreRow},
            {"Time", &hud.timeRow},   {"Kills", &hud.killsRow},   {"Combos", &hud.combosRow},
            {"Multiply", &hud.multiplyRow}, {"Lives", &hud.livesRow}, {"Wave", &hud.waveRow},
            {"Gold", &hud.goldRow},   {"Silver", &hud.silverRow}, {"Bronze", &hud.bronzeRow}};
        for (const auto& [name, row] : rows)
            bars.push_back({std::string(name) + " row \"" + caption(row->label) + "\"", row->background,
                            {row->label, row->labelShadow, row->value, row->valueShadow}});
        bars.push_back({"wave bar \"" + caption(hud.waveBarLabel) + "\"", hud.waveBarBackground,
                        {hud.waveBarLabel, hud.waveBarLabelShadow}});
        bars.push_back({"HP corner \"" + caption(hud.hpLabel) + "\"", hud.hpBarBackground,
                        {hud.hpLabel, hud.hpLabelShadow, hud.hpValue, hud.hpValueShadow}});
        bars.push_back({"combo result \"" + caption(hud.comboResultLabel) + "\"", hud.comboResultPanel,
                        {hud.comboResultLabel, hud.comboResultValue}});
        // Every bar must be shown and not fully transparent, or the comparison below would find no
        // text at all.
        for (const Bar& b : bars)
            ASSERT_TRUE(b.bar->getInheritedVisible() && b.bar->getAlpha() > 0.0f) << b.what << " is not shown";

        const testsupport::Screenshot with = bed.screenshot();
        testsupport::keepShot(with, "hud_texts_" + std::to_string(size.width) + "x" + std::to_string(size.height) +
                                        "_language" + std::to_string(language));
        // The texts are hidden for the second picture and shown again right after, so any later
        // check sees the HUD as it was drawn.
        for (const Bar& b : bars)
            for (MyGUI::TextBox* t : b.texts)
                t->setVisible(false);
        const testsupport::Screenshot without = bed.screenshot();
        for (const Bar& b : bars)
            for (MyGUI::TextBox* t : b.texts)
                t->setVisible(true);

        // A pixel counts as drawn text when the two pictures differ by more than 24. Only drawn
        // pixels beyond the bar's left or right end count as outside, and `farthest` records how
        // far past the end the worst one lies.
        for (const Bar& b : bars) {
            SCOPED_TRACE(b.what);
            // About the bar: its texts' own widgets' height, and 20 pixels either side of it.
            const MyGUI::IntCoord bar = b.bar->getAbsoluteCoord();
            int top = bar.top, bottom = bar.bottom();
            for (const MyGUI::TextBox* t : b.texts) {
                top = std::min(top, t->getAbsoluteTop());
                // The vertical span grows to cover each text's drawn height, plus one row.
                bottom = std::max(bottom, t->getAbsoluteTop() + t->getTextSize().height + 1);
            }
            int drawn = 0, outside = 0, farthest = 0;
            for (int y = std::max(0, top); y < std::min(bottom, size.height); ++y)
                for (int x = std::max(0, bar.left - 20); x < std::min(bar.right() + 20, size.width); ++x) {
                    if (with.at(x, y).near(without.at(x, y), 24))
                        continue;
                    ++drawn;
                    const int off = x < bar.left ? bar.left - x : x >= bar.right() ? x - bar.right() + 1 : 0;
                    if (off > 0)
                        ++outside, farthest = std::max(farthest, off);
                }
            // More than 20 drawn pixels are required, so a text that is missing or clipped away
            // cannot pass just by drawing nothing outside.
            EXPECT_GT(drawn, 20) << "no text drawn about the bar " << bar.print();
            EXPECT_EQ(outside, 0) << outside << " pixels of text stand up to " << farthest
                                  << " past the bar's ends " << bar.print();
        }
    }
}

// Each window size runs as its own test.
TEST(GameHudTexts, StayWithinTheirBarsInEitherLanguageAt800x600) { expectHudTextsWithinTheirBars({800, 600}); }

TEST(GameHudTexts, StayWithinTheirBarsInEitherLanguageAt1280x1024) { expectHudTextsWithinTheirBars({1280, 1024}); }

}  // namespace
