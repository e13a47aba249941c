/*
 * Builds and animates the heads-up display for a play. It holds a black dip image and a root panel
 * that carries the stat rows, bars, counters and corners and is shaken as a whole, plus two banner
 * overlays on a layer of their own. buildLayout creates everything once from the constructor with
 * the stat widgets transparent; fadeIn, showResult and applyStatAlphas later set their alpha
 * together. The setters write each caption to a text and its shadow and start short timers
 * (pulses, banners, the hit flash). update runs those timers down each frame to move, fade and
 * recolour widgets. arrangeRows picks the rows a mode shows and restacks the left column.
 */
#include "play/Priget_GameHUD.h"

#include "core/CampaignData.h"
#include "core/GameSession.h"
#include "core/GameSettings.h"
#include "core/PlayerProfile.h"
#include "core/UiTextTable.h"
#include "core/Utilities.h"
#include "gui/PanelColours.h"
#include "platform/TextConversion.h"

#include <MyGUI.h>
#include <OgreStringConverter.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

const MyGUI::Colour kYellow(1.0f, 1.0f, 0.0f, 1.0f);
const MyGUI::Colour kBronze(0.62f, 0.39f, 0.2f, 1.0f);
const MyGUI::Colour kRed(1.0f, 0.0f, 0.0f, 1.0f);
const MyGUI::Align kRightTop = MyGUI::Align::Right | MyGUI::Align::Top;

// A stat row's dark bar stands kBarInset in from the row's sides; its label and value keep
// kTextInset in from them, so with their shadows (a pixel right and down) they stay on the bar
// in every language, whichever side they keep to.
constexpr int kBarInset = 5, kTextInset = 10;

// Truncated toward zero; a value that is not a number gives 0 and the int range is kept.
int truncInt(float v)
{
    // Only NaN compares unequal to itself.
    if (!(v == v))
        return 0;
    // float(INT_MAX) rounds to 2147483648, so anything at or above it clamps instead of
    // overflowing the cast. Values in range truncate: -3.7 gives -3.
    if (v >= static_cast<float>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<float>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(v);
}

// A fraction that is not a number counts as 0: an empty bar rather than a NaN width.
float barFraction(float f) { return f == f ? f : 0.0f; }

std::string unsignedText(uint32_t value) { return Ogre::StringConverter::toString(value); }

// The shadow copies the front's caption after conversion, so both always show the same text.
void setCaption(MyGUI::TextBox* front, MyGUI::TextBox* shadow, const MyGUI::UString& caption)
{
    front->setCaption(caption);
    if (shadow)
        shadow->setCaption(front->getCaption());
}

void loseAlpha(MyGUI::Widget* w, float amount)
{
    if (w && w->getAlpha() > 0.0f)
        w->setAlpha(std::max(0.0f, w->getAlpha() - amount));
}

void setAlpha(MyGUI::Widget* w, float alpha)
{
    if (w)
        w->setAlpha(alpha);
}

// c(t) of a pulse: out almost at once, back over the rest of the timer.
float pulseCurve(float t) { return evalCurve3(t, {0.0f, 0.0f}, {0.95f, 1.0f}, {1.0f, 0.0f}); }

// A pulse timer's step: cut to 1.0, run down at its rate, held at 0.
void runPulse(float& timer, float rate, float dt)
{
    // A timer set to 1 lasts 1 / rate seconds; at rate 2 with dt 0.1 it goes 1, 0.8, 0.6 and so
    // on. A timer at 0 is left alone.
    if (timer > 0.0f) {
        timer = std::min(timer, 1.0f);
        timer = std::max(0.0f, timer - rate * dt);
    }
}

void placeX(MyGUI::Widget* w, float x)
{
    if (w)
        w->setPosition(truncInt(x), w->getTop());
}

void placeY(MyGUI::Widget* w, float y)
{
    if (w)
        w->setPosition(w->getLeft(), truncInt(y));
}

MyGUI::IntSize hudViewSize() { return MyGUI::RenderManager::getInstance().getViewSize(); }

}  // namespace

// visible and created are cleared before buildLayout, so its guard lets the build run here.
Priget_GameHUD::Priget_GameHUD(MyGUI::Gui* gui, GameSession* session, GlobalSounds* sounds)
    : Priget(gui), sounds(sounds), session(session)
{
    visible = 0;
    created = 0;
    buildLayout();
}

// Panels destroy their own children in MyGUI. Every pointer handed to destroyWidget is nulled.
Priget_GameHUD::~Priget_GameHUD()
{
    for (ComboBall& b : comboBalls) {
        destroyWidget(b.ball);
        destroyWidget(b.effect);
    }
    comboBalls.clear();
    comboBallCount = 0;
    destroyWidget(blackDip);
    destroyWidget(scoreRow.panel);
    destroyWidget(worldRow.panel);
    destroyWidget(bestRow.panel);
    destroyWidget(timeRow.panel);
    destroyWidget(killsRow.panel);
    for (MyGUI::TextBox** t : {&combosRow.label, &combosRow.labelShadow, &combosRow.value, &combosRow.valueShadow,
                               &combosRow.background})
        destroyWidget(*t);
    destroyWidget(combosRow.panel);
    for (HudStatRow* row : {&multiplyRow, &livesRow, &waveRow, &goldRow, &silverRow, &bronzeRow})
        destroyWidget(row->panel);
    destroyWidget(waveBarPanel);
    destroyWidget(centreCounterPanel);
    destroyWidget(weaponPanel);
    destroyWidget(hpPanel);
    destroyWidget(comboResultPanel);
    destroyWidget(chainBar);
    destroyWidget(chainTimeFill);
    destroyWidget(chainTimeBack);
    destroyWidget(hudRoot);
    destroyWidget(bonusOverlayPanel);
    destroyWidget(waveClearOverlayPanel);
}

// The pointer is nulled even when there is no gui to destroy it, so a repeated call does nothing.
template <class T>
void Priget_GameHUD::destroyWidget(T*& widget)
{
    if (widget && gui)
        gui->destroyWidget(widget);
    widget = nullptr;
}

// Alpha is not inherited, so each text fades on its own while its panel stays at alpha 0.
MyGUI::TextBox* Priget_GameHUD::makeText(MyGUI::Widget* parent, int left, int top, int width, int height,
                                         const char* font, const std::string& caption)
{
    auto* text = parent->createWidget<MyGUI::TextBox>("TextBox", left, top, width, height, MyGUI::Align::Default);
    text->setInheritsAlpha(false);
    // Our text skin centres vertically; the HUD's places are made for text at the top of its box.
    text->setTextAlign(MyGUI::Align::Left | MyGUI::Align::Top);
    text->setCaption(caption);
    text->setFontName(font);
    return text;
}

// A shadow takes black: the text skin's own colour is white.
static MyGUI::TextBox* asShadow(MyGUI::TextBox* text)
{
    text->setTextColour(MyGUI::Colour::Black);
    text->setAlpha(0.5f);
    return text;
}

HudStatRow Priget_GameHUD::makeRow(int left, int top, bool rightColumn, const char* label,
                                   const MyGUI::Colour& labelColour, const char* value)
{
    HudStatRow row;
    // The row's panel is transparent; only the dark bar and the texts on it show.
    row.panel = hudRoot->createWidget<MyGUI::Widget>("PanelSkin", left, top, kRowWidth, kRowHeight,
                                                     MyGUI::Align::Default);
    row.panel->setInheritsAlpha(false);
    row.panel->setAlpha(0.0f);

    // The box keeps below the label's line (its skin draws the lower part of the widget).
    row.background = row.panel->createWidget<MyGUI::TextBox>("HudValueBox", kBarInset, 10, kRowWidth - 2 * kBarInset,
                                                             20, MyGUI::Align::Default);
    row.background->setInheritsAlpha(false);
    row.background->setColour(MyGUI::Colour::Black);
    row.background->setAlpha(0.5f);

    // The texts are kRowWidth − 20 wide. Each shadow sits one pixel right of and one down from its
    // text. The value's line starts 13 pixels below the label's.
    const int textWidth = kRowWidth - 2 * kTextInset;
    row.labelShadow = asShadow(makeText(row.panel, kTextInset + 1, 1, textWidth, kRowHeight, "ArialBold.14", label));
    row.label = makeText(row.panel, kTextInset, 0, textWidth, kRowHeight, "ArialBold.14", label);
    row.label->setTextColour(labelColour);
    row.label->setAlpha(1.0f);

    row.valueShadow = asShadow(makeText(row.panel, kTextInset + 1, 14, textWidth, 19, "ArialBold.14", value));
    row.value = makeText(row.panel, kTextInset, 13, textWidth, 19, "ArialBold.14", value);
    row.value->setTextColour(kOrange);
    row.value->setAlpha(1.0f);

    // In the right column the texts end kTextInset from the row's right side instead of starting
    // that far from its left.
    if (rightColumn)
        for (MyGUI::TextBox* t : {row.labelShadow, row.label, row.valueShadow, row.value})
            t->setTextAlign(kRightTop);
    return row;
}

void Priget_GameHUD::buildLayout()
{
    if (created)
        return;
    created = 1;
    const MyGUI::IntSize view = hudViewSize();
    const int W = view.width;
    const int H = view.height;
    const MyGUI::Align def = MyGUI::Align::Default;

    // 1, 2: the black dip under everything, the root that carries the shake.
    blackDip = gui->createWidget<MyGUI::ImageBox>("ImageBox", 0, 0, W, H, def, "Backgound2");
    blackDip->setImageTexture("ZV_BlackDip.png");
    hudRoot = gui->createWidget<MyGUI::Widget>("PanelSkin", 0, 0, W, H, def, "GameHud");
    hudRoot->setAlpha(0.0f);

    // 3: the stat rows, left column from the left in 35-pixel steps, right column from the right.
    const MyGUI::Colour white = MyGUI::Colour::White;
    // World and Best share the top place; arrangeRows restacks the column from the rows a mode
    // shows.
    worldRow = makeRow(kColumnInset, 15, false, "World", white);
    bestRow = makeRow(kColumnInset, 15, false, "Best", white);
    scoreRow = makeRow(kColumnInset, 50, false, "Score", white);
    timeRow = makeRow(kColumnInset, 85, false, "Time", white, "00'00.000");
    killsRow = makeRow(kColumnInset, 120, false, "Kills", white);
    combosRow = makeRow(kColumnInset, 155, false, "Combos", white);
    multiplyRow = makeRow(kColumnInset, 190, false, "Multiply", white);
    // Combos and Multiply start fully transparent. setKillStreak and showMultiplierBonus raise
    // their alpha.
    for (const HudStatRow* row : {&combosRow, &multiplyRow})
        setRowAlphas(*row, 0.0f), row->panel->setAlpha(0.0f);
    // The right column's rows end kColumnInset from the right edge.
    const int right = W - kColumnInset - kRowWidth;
    livesRow = makeRow(right, kLivesTop, true, "Lives", white);
    waveRow = makeRow(right, kWaveTop, true, "Wave", white);
    goldRow = makeRow(right, kGoldTop, true, "Gold", kYellow);
    silverRow = makeRow(right, kSilverTop, true, "Silver", kGrey);
    bronzeRow = makeRow(right, kBronzeTop, true, "Bronze", kBronze);

    // 4: the wave bar; its fill shows in part as the clip narrows.
    waveBarPanel = hudRoot->createWidget<MyGUI::Widget>("PanelSkin", (W - 370) / 2, 15, 370, 30, def);
    waveBarPanel->setInheritsAlpha(false);
    waveBarPanel->setAlpha(0.0f);
    waveBarBackground = waveBarPanel->createWidget<MyGUI::Widget>("WhiteSkin", 5, 5, 360, 15, def);
    waveBarBackground->setInheritsAlpha(false);
    waveBarBackground->setColour(MyGUI::Colour::Black);
    waveBarBackground->setAlpha(0.5f);
    // The fill is a child of the clip at (0, 0) and keeps its full 358-pixel width. setWaveBar
    // narrows the clip, so only the fill's left part shows.
    waveBarClip = waveBarPanel->createWidget<MyGUI::Widget>("PanelSkin", 6, 12, 358, 6, def);
    waveBarClip->setInheritsAlpha(false);
    waveBarClip->setAlpha(0.0f);
    waveBarFill = waveBarClip->createWidget<MyGUI::Widget>("HPbar", 0, 0, 358, 6, def);
    waveBarFill->setInheritsAlpha(false);
    waveBarFill->setAlpha(1.0f);
    // The bar's word stands on the bar, in from its left end as a row's texts are.
    waveBarLabelShadow = asShadow(makeText(waveBarPanel, kTextInset + 1, 1, 137, 30, "ArialBold.10", "Wave"));
    waveBarLabel = makeText(waveBarPanel, kTextInset, 0, 137, 30, "ArialBold.10", "Wave");
    waveBarLabel->setTextColour(white);
    waveBarLabel->setAlpha(1.0f);

    // 5: the chain bar and its time gauge, hidden until the colour system makes its balls. They
    // are placed from W - 360 although 364 wide.
    chainBar = hudRoot->createWidget<MyGUI::Widget>("WhiteSkin", (W - 360) / 2, H - 100, 364, 40, def);
    chainBar->setInheritsAlpha(false);
    chainBar->setColour(MyGUI::Colour::Black);
    chainBar->setAlpha(0.0f);
    chainBar->setVisible(false);
    // The marker is 2 pixels wide and as tall as the bar. createComboWidgets places it between two
    // balls or hides it.
    chainBarMarker = chainBar->createWidget<MyGUI::Widget>("WhiteSkin", 0, 0, 2, chainBar->getHeight(), def);
    chainBarMarker->setInheritsAlpha(false);
    chainBarMarker->setColour(kOrange);
    chainBarMarker->setAlpha(0.0f);
    chainTimeBack = hudRoot->createWidget<MyGUI::Widget>("WhiteSkin", (W - 360) / 2, H - 106, 364, 6, def);
    chainTimeBack->setInheritsAlpha(false);
    chainTimeBack->setColour(MyGUI::Colour::Black);
    chainTimeBack->setAlpha(0.0f);
    chainTimeBack->setVisible(false);
    // The fill lies on the black back at the same place; setChainTimeFraction narrows the fill to
    // show the time left.
    chainTimeFill = hudRoot->createWidget<MyGUI::Widget>("WhiteSkin", (W - 360) / 2, H - 106, 364, 6, def);
    chainTimeFill->setInheritsAlpha(false);
    chainTimeFill->setColour(kRed);
    chainTimeFill->setAlpha(0.0f);
    chainTimeFill->setVisible(false);

    // 6: the combo-result box.
    comboResultPanel = hudRoot->createWidget<MyGUI::Widget>("WhiteSkin", (W - 180) / 2, H - 155, 180, 45, def);
    comboResultPanel->setInheritsAlpha(false);
    comboResultPanel->setColour(MyGUI::Colour::Black);
    comboResultPanel->setAlpha(0.0f);
    // The box is visible but transparent until setComboResult raises its alpha.
    comboResultPanel->setVisible(true);
    comboResultLabel = makeText(comboResultPanel, 8, 0, 172, 45, "ArialBold.14", "Combo Result:");
    comboResultLabel->setTextColour(white);
    comboResultLabel->setAlpha(0.0f);
    comboResultValue = makeText(comboResultPanel, 18, 15, 162, 30, "ArialBold.20", "1000");
    comboResultValue->setTextColour(kOrange);
    comboResultValue->setTextAlign(MyGUI::Align::Center);
    comboResultValue->setAlpha(0.0f);

    // 7: the centre counter.
    centreCounterPanel = hudRoot->createWidget<MyGUI::Widget>("PanelSkin", (W - 110) / 2, 45, 110, 40, def);
    centreCounterPanel->setInheritsAlpha(false);
    centreCounterPanel->setAlpha(0.0f);
    centreCounterShadow = asShadow(makeText(centreCounterPanel, 1, 1, 110, 40, "ArialBold.24", "0"));
    centreCounterShadow->setTextAlign(MyGUI::Align::Center);
    centreCounter = makeText(centreCounterPanel, 0, 0, 110, 40, "ArialBold.24", "0");
    centreCounter->setTextColour(white);
    centreCounter->setTextAlign(MyGUI::Align::Center);
    centreCounter->setAlpha(1.0f);

    // 8: the weapon and ammo corner. The black full icon lies under the clipped fill icon.
    weaponPanel = hudRoot->createWidget<MyGUI::Widget>("PanelSkin", W - 120, H - 125, 100, 80, def);
    weaponPanel->setInheritsAlpha(false);
    weaponPanel->setAlpha(0.0f);
    weaponIconBackground = weaponPanel->createWidget<MyGUI::Widget>(
        "WhiteSkin", weaponPanel->getWidth() - 65, weaponPanel->getHeight() - 60, 60, 60, def);
    weaponIconBackground->setInheritsAlpha(false);
    weaponIconBackground->setColour(MyGUI::Colour::Black);
    weaponIconBackground->setAlpha(0.5f);
    weaponIconFull = weaponIconBackground->createWidget<MyGUI::ImageBox>("ImageBox", 1, 1, 58, 58, def);
    weaponIconFull->setInheritsAlpha(false);
    weaponIconFull->setColour(MyGUI::Colour::Black);
    weaponIconFull->setAlpha(1.0f);
    // setRechargeBar sizes this clip from the bottom; the fill icon inside it is moved so that it
    // appears to stay still.
    rechargeClip = weaponIconBackground->createWidget<MyGUI::Widget>("PanelSkin", 1, 1, 58, 58, def);
    rechargeClip->setInheritsAlpha(false);
    rechargeClip->setAlpha(0.0f);
    weaponIconFill = rechargeClip->createWidget<MyGUI::ImageBox>("ImageBox", 0, 0, 58, 58, def);
    weaponIconFill->setInheritsAlpha(false);
    weaponIconFill->setAlpha(1.0f);
    ammoPanel = weaponPanel->createWidget<MyGUI::Widget>("PanelSkin", 0, 14, 100, 30, def);
    ammoPanel->setInheritsAlpha(false);
    ammoPanel->setAlpha(0.0f);
    ammoLabelShadow = asShadow(makeText(ammoPanel, 1, 1, 97, 30, "ArialBold.10", ":Ammo"));
    ammoLabel = makeText(ammoPanel, 0, 0, 97, 30, "ArialBold.10", ":Ammo");
    ammoLabel->setTextColour(white);
    ammoLabel->setAlpha(1.0f);
    for (MyGUI::TextBox* t : {ammoLabelShadow, ammoLabel})
        t->setTextAlign(kRightTop);
    // The value ends three pixels left of the label's text: it reads as the number and ":Ammo".
    const int ammoWidth = ammoLabel->getTextSize().width;
    // With a label text 30 pixels wide, the value box starts at -33 and its right-aligned text
    // ends at 64, while the label's text starts at 97 − 30 = 67.
    ammoValueShadow = asShadow(makeText(ammoPanel, -2 - ammoWidth, 1, 97, 19, "ArialBold.10", "0"));
    ammoValueShadow->setTextAlign(kRightTop);
    ammoValue = makeText(ammoPanel, -3 - ammoWidth, 0, 97, 19, "ArialBold.10", "0");
    ammoValue->setTextColour(kOrange);
    ammoValue->setTextAlign(kRightTop);
    ammoValue->setAlpha(1.0f);

    // 9: the HP corner.
    hpPanel = hudRoot->createWidget<MyGUI::Widget>("PanelSkin", W - 160, H - 40, 140, 20, def);
    hpPanel->setInheritsAlpha(false);
    hpPanel->setAlpha(0.0f);
    hpBarBackground = hpPanel->createWidget<MyGUI::Widget>("WhiteSkin", 5, 5, 130, 6, def);
    hpBarBackground->setInheritsAlpha(false);
    hpBarBackground->setColour(MyGUI::Colour::Black);
    hpBarBackground->setAlpha(0.5f);
    // Same clip-and-fill scheme as the wave bar. setHPBar keeps the clip's right end in place, so
    // the bar empties from its left.
    hpBarClip = hpPanel->createWidget<MyGUI::Widget>("PanelSkin", 6, 3, 128, 6, def);
    hpBarClip->setInheritsAlpha(false);
    hpBarClip->setAlpha(0.0f);
    hpBarFill = hpBarClip->createWidget<MyGUI::Widget>("HPbar", 0, 0, 128, 6, def);
    hpBarFill->setInheritsAlpha(false);
    hpBarFill->setAlpha(1.0f);
    // The texts end three pixels short of the bar's right end, their shadows two.
    const int hpTextWidth = hpBarBackground->getRight() - 3;
    hpLabelShadow = asShadow(makeText(hpPanel, 1, 9, hpTextWidth, 30, "ArialBold.10", "/xxx :HP"));
    hpLabel = makeText(hpPanel, 0, 8, hpTextWidth, 30, "ArialBold.10", "/xxx :HP");
    hpLabel->setTextColour(white);
    hpLabel->setAlpha(1.0f);
    for (MyGUI::TextBox* t : {hpLabelShadow, hpLabel})
        t->setTextAlign(kRightTop);
    // The value is placed from the label's width so it reads as "value/max :HP"; setMaxHP repeats
    // this when the label's length changes.
    const int hpWidth = hpLabelShadow->getTextSize().width;
    hpValueShadow = asShadow(makeText(hpPanel, -2 - hpWidth, 9, hpTextWidth, 19, "ArialBold.10", "0"));
    hpValueShadow->setTextAlign(kRightTop);
    hpValue = makeText(hpPanel, -3 - hpWidth, 8, hpTextWidth, 19, "ArialBold.10", "0");
    hpValue->setTextColour(kOrange);
    hpValue->setTextAlign(kRightTop);
    hpValue->setAlpha(1.0f);

    // 10: the two overlays, on their own layer above the HUD.
    auto makeOverlay = [&](int top, const char* caption, MyGUI::Widget*& panel, MyGUI::Widget*& effect,
                           MyGUI::TextBox*& text) {
        // The overlays are top-level widgets on the "OverHud" layer, not children of the root, so
        // the shake does not move them and setShown does not hide them.
        panel = gui->createWidget<MyGUI::Widget>("PanelSkin", (W - 640) / 2, top, 640, 90, def, "OverHud");
        panel->setInheritsAlpha(false);
        panel->setAlpha(0.0f);
        effect = panel->createWidget<MyGUI::Widget>("BonusEff", 0, 0, panel->getWidth(), panel->getHeight(), def);
        effect->setInheritsAlpha(false);
        effect->setAlpha(0.0f);
        text = makeText(panel, 0, 0, 640, 90, "ArialBold.24", caption);
        text->setTextColour(white);
        text->setTextAlign(MyGUI::Align::Center);
        text->setAlpha(0.0f);
    };
    // The bonus banner sits near the bottom; the wave-clear banner sits 80 pixels from the top.
    makeOverlay(H - 110, "X2 Bonus", bonusOverlayPanel, bonusOverlayEffect, bonusOverlayText);
    makeOverlay(80, "WAVE CLEAR", waveClearOverlayPanel, waveClearOverlayEffect, waveClearOverlayText);

    // Placed again for a new window size; the rows of the left column keep to the corner.
    using A = ViewLayout::Anchor;
    // The dip and root stretch with the window, the right column and corners keep to their edges,
    // and the centred pieces stay centred on the top or bottom edge.
    layout.follow(blackDip, A::Stretch, A::Stretch);
    layout.follow(hudRoot, A::Stretch, A::Stretch);
    for (const HudStatRow* row : {&livesRow, &waveRow, &goldRow, &silverRow, &bronzeRow})
        layout.follow(row->panel, A::End, A::Start);
    for (MyGUI::Widget* w : {waveBarPanel, centreCounterPanel, waveClearOverlayPanel})
        layout.follow(w, A::Centre, A::Start);
    for (MyGUI::Widget* w : {chainBar, chainTimeBack, chainTimeFill, comboResultPanel, bonusOverlayPanel})
        layout.follow(w, A::Centre, A::End);
    for (MyGUI::Widget* w : {weaponPanel, hpPanel})
        layout.follow(w, A::End, A::End);

    // Everything starts transparent so fadeIn can bring it up. The labels then take the profile's
    // language when there is one.
    hideStatWidgets();
    setLabelTexts();
}

// The bar and both shadows take half the given alpha; the label and value take all of it.
void Priget_GameHUD::setRowAlphas(const HudStatRow& row, float alpha)
{
    setAlpha(row.background, alpha * 0.5f);
    setAlpha(row.label, alpha);
    setAlpha(row.labelShadow, alpha * 0.5f);
    setAlpha(row.value, alpha);
    setAlpha(row.valueShadow, alpha * 0.5f);
}

// ---- Value setters ----

void Priget_GameHUD::setKillsText(uint32_t kills)
{
    setCaption(killsRow.value, killsRow.valueShadow, unsignedText(kills));
    // Kills pulses on every call; the other setters pulse only when asked.
    killsPulse = 1.0f;
}

void Priget_GameHUD::setLives(uint32_t lives, bool pulse)
{
    setCaption(livesRow.value, livesRow.valueShadow, unsignedText(lives));
    if (pulse)
        livesPulse = 1.0f;
}

void Priget_GameHUD::setWave(uint32_t wave, bool pulse)
{
    setCaption(waveRow.value, waveRow.valueShadow, unsignedText(wave));
    if (pulse) {
        // A pulsed wave also runs the WAVE CLEAR banner for its 3 seconds.
        waveClearTimer = 3.0f;
        wavePulse = 1.0f;
    }
}

void Priget_GameHUD::setComboResult(uint32_t points)
{
    comboResultValue->setCaption(unsignedText(points));
    comboResultPanel->setAlpha(0.5f);
    comboResultLabel->setAlpha(1.0f);
    comboResultValue->setAlpha(1.0f);
    // Two seconds: update holds the box at full for the first second, then fades it over the
    // second.
    comboResultTimer = 2.0f;
}

void Priget_GameHUD::setScore(float value, bool changed)
{
    // A negative score shows 0 and never pulses.
    if (value < 0.0f) {
        setCaption(scoreRow.value, scoreRow.valueShadow, "0");
        return;
    }
    setCaption(scoreRow.value, scoreRow.valueShadow, unsignedText(saturatingU32(value)));
    if (changed)
        scorePulse = 1.0f;
}

void Priget_GameHUD::setComboChainText(const std::string& text)
{
    bonusOverlayText->setCaption(toUTFString(text));
    bonusTimer = 3.0f;
}

void Priget_GameHUD::showMultiplierBonus(float multiplier)
{
    // A negative multiplier only resets the shown value to 1, which lets update fade the Multiply
    // row out. Any value of 1 or less also fades once shown.
    if (multiplier < 0.0f) {
        shownMultiplier = 1.0f;
        return;
    }
    shownMultiplier = multiplier;
    multiplyAlpha = 1.0f;
    const std::string text = Ogre::StringConverter::toString(multiplier);
    setCaption(multiplyRow.value, multiplyRow.valueShadow, text);
    // The banner reads, for example, "X2 Bonus", and runs for 3 seconds.
    bonusOverlayText->setCaption(toUTFString("X" + text + " Bonus"));
    setRowAlphas(multiplyRow, 1.0f);
    multiplyPulse = 1.0f;
    bonusTimer = 3.0f;
}

void Priget_GameHUD::setKillStreak(float streak)
{
    // Nothing changes while the Kills row is hidden.
    if (!killsRow.panel->getVisible())
        return;
    shownKillStreak = saturatingU32(streak);
    if (streak < 0.0f) {
        setCaption(combosRow.value, combosRow.valueShadow, "0");
        return;
    }
    setCaption(combosRow.value, combosRow.valueShadow, unsignedText(shownKillStreak));
    // A streak of 2 or more lights and pulses the Combos row. Below 2, update fades it out.
    if (shownKillStreak >= 2) {
        combosPulse = 1.0f;
        combosAlpha = 1.0f;
    }
    setRowAlphas(combosRow, combosAlpha);
}

namespace {

// A time split into the three parts the HUD prints.
struct HudTimeParts {
    uint32_t minutes = 0, seconds = 0, millis = 0;
};

HudTimeParts hudTimeParts(float seconds)
{
    // Past about 30 years the text stops growing; the parts stay in range.
    if (!(seconds >= 0.0f))
        seconds = 0.0f;
    seconds = std::min(seconds, 1.0e9f);
    // Extended precision, as the race times are shown: 61.005 keeps its 5 ms.
    const long double t = seconds;
    HudTimeParts p;
    // Multiplies by 1/60 as a float instead of dividing. For example, 125.5 s gives 2 minutes, a
    // rest of 5.5, 5 seconds and 500 ms.
    p.minutes = static_cast<uint32_t>(t * static_cast<long double>(0.016666668f));
    // The rest is kept at or above zero, so the seconds and milliseconds casts never see a
    // negative value.
    const long double rest = std::max(0.0L, t - p.minutes * 60.0L);
    p.seconds = static_cast<uint32_t>(rest);
    p.millis = static_cast<uint32_t>(std::max(0.0L, (rest - p.seconds) * 1000.0L));
    return p;
}

std::string hudTimeText(const HudTimeParts& p)
{
    // Minutes get one leading zero below 10 and print in full above 99. Seconds follow a ' and
    // milliseconds are padded to three digits, so (2, 5, 7) reads "02'05.007".
    std::string text = (p.minutes < 10 ? "0" : "") + std::to_string(p.minutes);
    text += (p.seconds < 10 ? "'0" : "'") + std::to_string(p.seconds);
    text += (p.millis < 10 ? ".00" : p.millis < 100 ? ".0" : ".") + std::to_string(p.millis);
    return text;
}

}  // namespace

std::string Priget_GameHUD::formatHudTime(float seconds) { return hudTimeText(hudTimeParts(seconds)); }

void Priget_GameHUD::setChrono(float seconds)
{
    const HudTimeParts p = hudTimeParts(seconds);
    // The parts are kept so other code can read the clock without parsing the text.
    chronoMinutes = p.minutes;
    chronoSeconds = p.seconds;
    chronoMillis = p.millis;
    setCaption(timeRow.value, timeRow.valueShadow, hudTimeText(p));
}

void Priget_GameHUD::setTime(float value, bool changed)
{
    // At 10 or below, update makes the counter blink. Above 10 the blink stops and full alpha
    // returns, unless the fade-in is still running and setting it.
    if (value <= 10.0f) {
        lowValueBlink = 1;
    } else if (value > 10.0f) {
        lowValueBlink = 0;
        if (fadeInTimer == 0.0f)
            centreCounter->setAlpha(1.0f);
    }
    setCaption(centreCounter, centreCounterShadow, value < 0.0f ? "0" : unsignedText(saturatingU32(value)));
    if (changed)
        centreCounterPulse = 1.0f;
}

void Priget_GameHUD::setWaveBar(float value, float full, float empty, bool changed)
{
    // Empty maps to 0 and full to 1, clamped. For example, 30 between empty 0 and full 120 gives
    // 0.25, a clip 89 pixels wide (0.25 × 358 = 89.5, truncated).
    const float fraction = barFraction(remapClamped(empty, full, value, 0.0f, 1.0f));
    waveBarClip->setCoord(7, waveBarClip->getTop(), truncInt(fraction * 358.0f), 6);
    if (changed)
        waveBarPulse = 1.0f;
}

void Priget_GameHUD::setMaxHP(float max)
{
    maxHP = max;
    setCaption(hpLabel, hpLabelShadow, "/" + unsignedText(saturatingU32(max)) + " :HP");
    const int w = hpLabelShadow->getTextSize().width;
    // Each text keeps its own line, the shadow one pixel below the value.
    hpValueShadow->setPosition(-2 - w, hpValueShadow->getTop());
    hpValue->setPosition(-3 - w, hpValue->getTop());
}

void Priget_GameHUD::setHPBar(float hp, bool hit)
{
    currentHP = hp;
    setCaption(hpValue, hpValueShadow, unsignedText(saturatingU32(hp)));
    // The fraction maps 0 HP to an empty bar and maxHP to a full one; barFraction turns a NaN into
    // an empty bar.
    const float f = barFraction(remapClamped(0.0f, maxHP, hp, 0.0f, 1.0f));
    const int width = truncInt(f * 126.0f);
    hpBarClip->setCoord(truncInt((1.0f - f) * 126.0f + 7.0f), 3, width, 6);
    // The clip's right end is held at the panel width minus 7. The fill moves left by the hidden
    // width, so the bar loses its left part first. For example, 50 of 100 HP gives width 63, clip
    // x = 140 − 63 − 7 = 70 and fill x = 63 − 126 = -63.
    hpBarClip->setPosition(hpPanel->getWidth() - hpBarClip->getWidth() - 7, hpBarClip->getTop());
    hpBarFill->setPosition(hpBarClip->getWidth() - 126, 3);
    if (hit)
        hpPulse = 1.0f;
}

void Priget_GameHUD::setAmmo(uint32_t ammo, bool infinite, bool changed)
{
    if (infinite) {
        // Infinite ammo shows "---" and returns before the icons and the pulse are touched.
        setCaption(ammoValue, ammoValueShadow, "---");
        return;
    }
    setCaption(ammoValue, ammoValueShadow, unsignedText(ammo));
    weaponIconFull->setVisible(ammo > 0);
    weaponIconFill->setVisible(ammo > 0);
    if (changed)
        ammoPulse = 1.0f;
}

void Priget_GameHUD::setRechargeBar(float fraction)
{
    // n rows of the 58 show from the bottom. For example, 0.5 gives n = 29: the clip starts at y
    // 30 and the fill at -29, so its lower half shows in place.
    const int n = truncInt(fraction * 58.0f);
    rechargeClip->setCoord(1, 59 - n, 58, n);
    // The icon stays still while the clip shows its lower n rows.
    weaponIconFill->setPosition(0, n - 58);
}

void Priget_GameHUD::setWeaponIcon(const std::string& texture)
{
    // The fill must be drawn over the black full icon. Icons of one texture share a draw batch in
    // the order they took it, and taking the same texture again changes nothing: the fill lets it
    // go before taking it last.
    weaponIconFill->setImageTexture(texture);
    weaponIconFull->setImageTexture(texture);
    weaponIconFill->setImageTexture("");
    weaponIconFill->setImageTexture(texture);
}

// ---- Chain bar, rows, best texts and labels ----

void Priget_GameHUD::createComboWidgets(uint32_t count, uint32_t marker)
{
    chainBar->setVisible(true);
    chainTimeFill->setVisible(true);
    chainTimeBack->setVisible(true);
    // Balls stand 36 pixels apart starting at 4 and are 32 wide, so the last one ends at 36 ×
    // count. For example, 5 balls make a 184-wide bar.
    chainBar->setSize(static_cast<int>(36 * count + 4), 40);
    // A second call replaces the balls rather than leaving the first ones under the new.
    for (ComboBall& b : comboBalls) {
        destroyWidget(b.ball);
        destroyWidget(b.effect);
    }
    comboBalls.assign(count, ComboBall{});
    comboBallCount = count;
    if (marker > 0 && marker < count) {
        // The marker falls in the 4-pixel gap between ball marker − 1 (ending at 36 × marker) and
        // ball marker (starting 4 later). A marker of 0, or one at or past count, is hidden.
        chainBarMarker->setPosition(static_cast<int>(36 * marker + 1), 0);
        chainBarMarker->setVisible(true);
    } else {
        chainBarMarker->setVisible(false);
    }
    for (uint32_t i = 0; i < count; ++i) {
        const int left = static_cast<int>(4 + 36 * i);
        for (MyGUI::Widget** w : {&comboBalls[i].ball, &comboBalls[i].effect}) {
            *w = chainBar->createWidget<MyGUI::Widget>("ccCombo", left, 4, 32, 32, MyGUI::Align::Default);
            (*w)->setInheritsAlpha(false);
            (*w)->setAlpha(0.0f);
        }
        // Each ball carries a second widget in the "Eff" state as its glow. setComboBallState
        // raises the glow to full, and update fades it at 2 per second.
        comboBalls[i].effect->_setWidgetState("Eff");
    }
    // A new chain starts with a full time gauge.
    setChainTimeFraction(1.0f);
}

void Priget_GameHUD::setChainTimeFraction(float fraction)
{
    // A negative fraction gives a zero width instead of a negative size.
    const int width = std::max(0, truncInt(fraction * static_cast<float>(chainTimeBack->getWidth())));
    chainTimeFill->setSize(width, chainTimeFill->getHeight());
}

void Priget_GameHUD::setComboBallState(uint32_t index, const std::string& state)
{
    // An index at or past the ball count is ignored.
    if (comboBalls.empty() || index >= comboBallCount)
        return;
    comboBalls[index].ball->_setWidgetState(state);
    comboBalls[index].effect->setAlpha(1.0f);
}

void Priget_GameHUD::arrangeRows(bool worldShown, bool ScoreHud, bool WaveBarHud, bool LivesBarHud, bool TimeHud,
                                 bool ChronoHud, bool BestSHud, bool HPHud, bool KillHud)
{
    worldRow.panel->setVisible(worldShown);
    bestRow.panel->setVisible(BestSHud);
    scoreRow.panel->setVisible(ScoreHud);
    // The wave number and bar go with the lives, and only in a mode that feeds the bar: elsewhere
    // they would stand at wave 1 with a full bar the mode never moves.
    waveRow.panel->setVisible(LivesBarHud && WaveBarHud);
    waveBarPanel->setVisible(LivesBarHud && WaveBarHud);
    centreCounterPanel->setVisible(TimeHud);
    livesRow.panel->setVisible(LivesBarHud);
    timeRow.panel->setVisible(ChronoHud);
    hpPanel->setVisible(HPHud);
    killsRow.panel->setVisible(KillHud);

    // A challenge finished before shows its best whatever the mode's flag says.
    bool bestShown = BestSHud;
    // Only a challenge that is not points-locked and has been finished at least once shows its
    // best.
    if (session && session->challengeMode && session->campaign) {
        const CampaignData* campaign = session->campaign;
        const ChallengeDef* challenge = campaign->getChallenge(session->selectedTier, session->selectedChallenge);
        if (challenge &&
            campaign->getChallengeStatus(session->selectedTier, session->selectedChallenge) !=
                ChallengeStatus::PointsLocked &&
            challenge->timesFinished > 0) {
            bestRow.panel->setVisible(true);
            setBestValue(challenge->best, challenge->resultIsTime);
            bestShown = true;
        }
    }

    // The left column: the shown rows of World, Best, Score and Time from the top, then Kills,
    // Combos and Multiply whether shown or not. World keeps the layout's place, the first.
    int place = 0;
    // Each shown row takes the next 35-pixel step. For example, with World, Score and Time shown
    // and Best hidden: Score at 50, Time at 85, Kills at 120, Combos at 155, Multiply at 190.
    auto stack = [&place](MyGUI::Widget* panel) { panel->setPosition(kColumnInset, 15 + 35 * place++); };
    if (worldShown)
        ++place;
    if (bestShown)
        stack(bestRow.panel);
    if (ScoreHud)
        stack(scoreRow.panel);
    if (ChronoHud)
        stack(timeRow.panel);
    // Kills, Combos and Multiply always take a place, even when hidden, so their places do not
    // depend on each other.
    stack(killsRow.panel);
    stack(combosRow.panel);
    stack(multiplyRow.panel);

    // Without the HP corner the weapon corner moves down into its place.
    if (!HPHud) {
        const MyGUI::IntSize view = hudViewSize();
        weaponPanel->setPosition(view.width - 120, view.height - 105);
        // The weapon corner is registered with the layout again so a resize keeps it at the new
        // place.
        layout.follow(weaponPanel, ViewLayout::Anchor::End, ViewLayout::Anchor::End);
    }
}

std::string Priget_GameHUD::valueText(float value, bool asTime) const
{
    // asTime chooses the HUD clock form (formatHudTime) over the score form.
    return asTime ? formatHudTime(value) : formatScore(value);
}

void Priget_GameHUD::setBestValue(float value, bool asTime)
{
    setCaption(bestRow.value, bestRow.valueShadow, valueText(value, asTime));
}

void Priget_GameHUD::setWorldValue(float value, bool asTime)
{
    setCaption(worldRow.value, worldRow.valueShadow, valueText(value, asTime));
}

void Priget_GameHUD::setMedalTargets(bool show, const std::string& gold, const std::string& silver,
                                     const std::string& bronze)
{
    const std::pair<HudStatRow*, const std::string*> rows[] = {{&goldRow, &gold}, {&silverRow, &silver},
                                                               {&bronzeRow, &bronze}};
    for (const auto& [row, text] : rows) {
        row->panel->setVisible(show);
        setCaption(row->value, row->valueShadow, toUTFString(*text));
    }
}

void Priget_GameHUD::setLabelTexts()
{
    PlayerProfile* profile = session ? session->profile : nullptr;
    // Without a profile or with no languages, the default English captions from buildLayout stay.
    if (!profile || profile->getLanguageCount() == 0)
        return;
    GameSettings* settings = session->settings;
    // A language index past the profile's languages is reset to 0 in the settings themselves, not
    // only for this call.
    if (settings && settings->Language >= profile->getLanguageCount())
        settings->Language = 0;
    const uint32_t language = settings ? settings->Language : 0;
    auto text = [&](UiTextId id, const std::string& before = "", const std::string& after = "") {
        return toUTFString(before + profile->getText(language, id) + after);
    };

    waveClearOverlayText->setCaption(text(UiTextId::HudWaveClear));
    ammoLabelShadow->setCaption(text(UiTextId::HudAmmo, ":"));
    ammoLabel->setCaption(ammoLabelShadow->getCaption());
    // The value keeps its three pixels left of the label in the label's new length.
    const int ammoWidth = ammoLabel->getTextSize().width;
    ammoValueShadow->setPosition(-2 - ammoWidth, ammoValueShadow->getTop());
    ammoValue->setPosition(-3 - ammoWidth, ammoValue->getTop());
    comboResultLabel->setCaption(text(UiTextId::HudComboResult, "", ":"));
    waveBarLabelShadow->setCaption(text(UiTextId::HudWave));
    // The wave bar's label and the Wave row share one caption, taken from the shadow after
    // conversion.
    for (MyGUI::TextBox* t : {waveBarLabel, waveRow.labelShadow, waveRow.label})
        t->setCaption(waveBarLabelShadow->getCaption());
    const std::pair<HudStatRow*, UiTextId> rows[] = {
        {&bronzeRow, UiTextId::HudBronze}, {&silverRow, UiTextId::HudSilver},     {&goldRow, UiTextId::HudGold},
        {&livesRow, UiTextId::HudLives},   {&multiplyRow, UiTextId::HudMultiply}, {&combosRow, UiTextId::HudCombos},
        {&killsRow, UiTextId::HudKills},   {&bestRow, UiTextId::HudBest},         {&timeRow, UiTextId::HudTime},
        {&scoreRow, UiTextId::HudScore}};
    for (const auto& [row, id] : rows) {
        row->labelShadow->setCaption(text(id));
        row->label->setCaption(row->labelShadow->getCaption());
    }
    // A wave-bar text chosen earlier is put back after the Wave caption above overwrote the bar's
    // label.
    if (waveBarText != UiTextId::HudWave)
        setWaveBarText(waveBarText);
}

void Priget_GameHUD::setWaveBarText(UiTextId id)
{
    // The id is kept even before the HUD is built, so setLabelTexts can apply it later.
    waveBarText = id;
    if (!created)
        return;
    const PlayerProfile* profile = session ? session->profile : nullptr;
    std::string label;
    if (profile && profile->getLanguageCount() != 0)
        label = profile->getText(session->settings ? session->settings->Language : 0, id);
    else if (UiAddedTextTable::isAdded(id))
        label = UiAddedTextTable::builtIn(id);
    // A text the tables do not have leaves the label as it is.
    if (label.empty())
        return;
    waveBarLabelShadow->setCaption(toUTFString(label));
    waveBarLabel->setCaption(waveBarLabelShadow->getCaption());
}

void Priget_GameHUD::setShown(bool shown)
{
    // Only the root and its children are hidden; the black dip and the two overlays are separate
    // widgets.
    if (hudRoot)
        hudRoot->setVisible(shown);
}

// ---- Animation ----

void Priget_GameHUD::update(float dt)
{
    fitToView();
    // 1: the chain-time gauge fades while no chain is lit.
    if (!chainActive) {
        loseAlpha(chainTimeFill, 3.0f * dt);
        loseAlpha(chainTimeBack, 3.0f * dt);
    }
    // 2: the ball glows.
    for (const ComboBall& b : comboBalls)
        loseAlpha(b.effect, 2.0f * dt);
    // 3: the combo-result box stays a second, then fades over one.
    if (comboResultTimer > 0.0f) {
        // The box stays full while the timer is above 1, then its alpha follows the timer: the
        // panel from 0.5 down, the texts from 1 down.
        comboResultTimer = std::max(0.0f, comboResultTimer - dt);
        if (comboResultTimer <= 1.0f) {
            comboResultPanel->setAlpha(comboResultTimer * 0.5f);
            comboResultLabel->setAlpha(comboResultTimer);
            comboResultValue->setAlpha(comboResultTimer);
        }
    }
    // 4: the shake of the whole HUD.
    if (shakeTimer > 0.0f) {
        shakeTimer = std::max(0.0f, shakeTimer - dt);
        // The phase moves faster while the timer is large. The sway is at most 5 × shakeTimer
        // pixels, and x uses 0.7 of the phase so the root wanders rather than moving along a line.
        shakePhase += shakeTimer * dt * 100.0f;
        if (shakePhase > 360.0f)
            shakePhase -= 360.0f;
        hudRoot->setPosition(truncInt(5.0f * shakeTimer * std::cos(0.7f * shakePhase)),
                             truncInt(5.0f * shakeTimer * std::cos(shakePhase)));
    }
    // When the shake ends, the root returns exactly to (0, 0).
    if (shakeTimer == 0.0f)
        hudRoot->setPosition(0, 0);
    // 5: the centre counter blinks while its value is low.
    if (centreCounterPanel->getVisible() && lowValueBlink) {
        blinkPhase += dt * 15.0f;
        if (blinkPhase > 360.0f)
            blinkPhase -= 360.0f;
        // The counter's alpha swings between 0 and 1 as the cosine of the phase.
        centreCounter->setAlpha((std::cos(blinkPhase) + 1.0f) * 0.5f);
    }
    // 6
    updateFlashColour(dt);
    // 7: the pulses, each widget placed from its curve every frame.
    const float W = static_cast<float>(hudViewSize().width);
    runPulse(scorePulse, 2.0f, dt);
    // The left rows rest at x 20 and move right by up to 20 as pulseCurve rises to 1. A pulse at
    // rate 2 lasts half a second.
    placeX(scoreRow.panel, (pulseCurve(scorePulse) + 1.0f) * 20.0f);
    runPulse(multiplyPulse, 1.4f, dt);
    placeX(multiplyRow.panel, (pulseCurve(multiplyPulse) + 1.0f) * 20.0f);
    // The Multiply row fades only while the shown multiplier is 1 or less.
    if (shownMultiplier <= 1.0f) {
        multiplyAlpha = std::max(0.0f, multiplyAlpha - dt);
        setRowAlphas(multiplyRow, multiplyAlpha);
    }
    runPulse(combosPulse, 1.6f, dt);
    placeX(combosRow.panel, (pulseCurve(combosPulse) + 1.0f) * 20.0f);
    if (shownKillStreak < 2) {
        combosAlpha = std::max(0.0f, combosAlpha - dt);
        setRowAlphas(combosRow, combosAlpha);
    }
    runPulse(wavePulse, 1.8f, dt);
    // The right-column rows rest at their layout place and move left by up to 20.
    placeX(waveRow.panel, static_cast<float>(W - kColumnInset - kRowWidth) - 20.0f * pulseCurve(wavePulse));
    runPulse(livesPulse, 2.0f, dt);
    placeX(livesRow.panel, static_cast<float>(W - kColumnInset - kRowWidth) - 20.0f * pulseCurve(livesPulse));
    runPulse(ammoPulse, 5.0f, dt);
    placeX(ammoPanel, -5.0f * pulseCurve(ammoPulse));
    runPulse(hpPulse, 2.0f, dt);
    // The HP corner rests at W − 160, its build place, and moves left by up to 10.
    placeX(hpPanel, (W - 160.0f) - 10.0f * pulseCurve(hpPulse));
    runPulse(killsPulse, 1.8f, dt);
    placeX(killsRow.panel, (pulseCurve(killsPulse) + 1.0f) * 20.0f);
    runPulse(centreCounterPulse, 2.8f, dt);
    // The counter rises by up to 10 pixels; the wave bar's clip below drops by up to 3.
    placeY(centreCounterPanel, 45.0f - 10.0f * pulseCurve(centreCounterPulse));
    runPulse(waveBarPulse, 4.1f, dt);
    placeY(waveBarClip, 12.0f + 3.0f * pulseCurve(waveBarPulse));
    // 8: the overlays: the glow flashes in first, the text is full at 2.6 s left, both fade out.
    auto overlay = [dt](float& timer, MyGUI::Widget* effect, MyGUI::Widget* text) {
        // The timer is capped at 3. At 3 both alphas are 0; the glow peaks at 2.8, and the text
        // rises from 0 at 2.8 to full at 2.6. Below 2.6 both fall toward 0, which they reach when
        // the timer does.
        timer = std::min(timer, 3.0f);
        if (timer > 0.0f)
            timer = std::max(0.0f, timer - dt);
        if (timer == 0.0f) {
            effect->setAlpha(0.0f);
            text->setAlpha(0.0f);
            return;
        }
        effect->setAlpha(evalCurve4(timer, {0.0f, 0.0f}, {2.6f, 0.5f}, {2.8f, 1.0f}, {3.0f, 0.0f}));
        text->setAlpha(evalCurve4(timer, {0.0f, 0.0f}, {2.6f, 1.0f}, {2.8f, 0.0f}, {3.0f, 0.0f}));
    };
    overlay(bonusTimer, bonusOverlayEffect, bonusOverlayText);
    overlay(waveClearTimer, waveClearOverlayEffect, waveClearOverlayText);
}

// Values turn blue and backgrounds take a dark blue tint. While flashHold is set,
// updateFlashColour leaves these colours as they are.
void Priget_GameHUD::flashHit()
{
    const MyGUI::Colour blue(0.0f, 0.5f, 1.0f, 1.0f);
    for (const HudStatRow* row :
         {&worldRow, &bestRow, &scoreRow, &timeRow, &killsRow, &combosRow, &multiplyRow, &livesRow, &waveRow})
        row->value->setTextColour(blue);
    for (MyGUI::TextBox* t : {centreCounter, ammoValue, hpValue})
        t->setTextColour(blue);
    const MyGUI::Colour tint(0.1f, 0.1f, 0.25f, 1.0f);
    for (const HudStatRow* row : {&worldRow, &bestRow, &scoreRow, &timeRow, &killsRow, &combosRow, &multiplyRow,
                                  &livesRow})
        row->background->setColour(tint);
    for (MyGUI::Widget* w : {waveBarBackground, static_cast<MyGUI::Widget*>(waveRow.background),
                             weaponIconBackground, hpBarBackground})
        w->setColour(tint);
    flashTimer = 2.0f;
    flashHold = 1;
}

void Priget_GameHUD::updateFlashColour(float dt)
{
    // Once flashHold is zero, the timer runs from 2 down to 0 and the colours follow it back.
    if (flashHold || flashTimer == 0.0f)
        return;
    flashTimer = std::max(0.0f, flashTimer - dt);
    // At t = 2 the backgrounds equal the flash tint (0.1, 0.1, 0.25); at 0 they are black. The
    // centre counter goes from (1, 1, 1) at 2 to (1, 0.5, 0) at 0.
    const float t = flashTimer;
    // Blue while held, white at t = 1, the layout's orange texts and black backgrounds at 0.
    const MyGUI::Colour text(evalCurve3(t, {0.0f, 1.0f}, {1.0f, 1.0f}, {2.0f, 0.0f}),
                             evalCurve3(t, {0.0f, 0.5f}, {1.0f, 1.0f}, {2.0f, 0.5f}),
                             evalCurve3(t, {0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 1.0f}), 1.0f);
    for (const HudStatRow* row : {&bestRow, &scoreRow, &timeRow, &killsRow, &combosRow, &multiplyRow, &livesRow,
                                  &waveRow})
        row->value->setTextColour(text);
    ammoValue->setTextColour(text);
    hpValue->setTextColour(text);
    centreCounter->setTextColour(MyGUI::Colour(1.0f, 0.5f + 0.25f * t, 0.5f * t, 1.0f));
    const MyGUI::Colour back(0.05f * t, 0.05f * t, 0.125f * t, 1.0f);
    for (const HudStatRow* row : {&worldRow, &bestRow, &scoreRow, &timeRow, &killsRow, &combosRow, &multiplyRow,
                                  &livesRow})
        row->background->setColour(back);
    for (MyGUI::Widget* w : {waveBarBackground, static_cast<MyGUI::Widget*>(waveRow.background),
                             weaponIconBackground, hpBarBackground})
        w->setColour(back);
}

// The Combos and Multiply rows are left out; their own timers set their alpha. The wave bar's
// panel takes the alpha only when asked and is otherwise held at 0.
void Priget_GameHUD::applyStatAlphas(float a, bool withWaveBarPanel)
{
    for (const HudStatRow* row : {&worldRow, &bestRow, &scoreRow, &timeRow, &killsRow, &livesRow, &waveRow})
        setRowAlphas(*row, a);
    for (MyGUI::Widget* w : {waveBarFill, static_cast<MyGUI::Widget*>(centreCounter),
                             static_cast<MyGUI::Widget*>(waveBarLabel), static_cast<MyGUI::Widget*>(weaponIconFull),
                             static_cast<MyGUI::Widget*>(weaponIconFill), static_cast<MyGUI::Widget*>(ammoLabel),
                             static_cast<MyGUI::Widget*>(ammoValue), hpBarFill, static_cast<MyGUI::Widget*>(hpLabel),
                             static_cast<MyGUI::Widget*>(hpValue), chainBarMarker})
        setAlpha(w, a);
    setAlpha(waveBarPanel, withWaveBarPanel ? a : 0.0f);
    for (const ComboBall& b : comboBalls)
        setAlpha(b.ball, a);
    for (MyGUI::Widget* w :
         {static_cast<MyGUI::Widget*>(centreCounterShadow), static_cast<MyGUI::Widget*>(waveBarLabelShadow),
          waveBarBackground, weaponIconBackground, static_cast<MyGUI::Widget*>(ammoLabelShadow),
          static_cast<MyGUI::Widget*>(ammoValueShadow), hpBarBackground, static_cast<MyGUI::Widget*>(hpLabelShadow),
          static_cast<MyGUI::Widget*>(hpValueShadow), chainBar})
        setAlpha(w, a * 0.5f);
}

void Priget_GameHUD::fadeIn(float dt)
{
    if (fadeInTimer == 0.0f)
        return;
    fadeInTimer = std::max(0.0f, fadeInTimer - dt);
    // Stat alpha is 1 minus the timer, so a timer starting at 1 brings everything up over one
    // second.
    applyStatAlphas(1.0f - fadeInTimer, true);
}

// At one unit of alpha per second, the banners and the Combos row are gone within a second.
void Priget_GameHUD::fadeOut(float dt)
{
    for (MyGUI::Widget* w : {bonusOverlayEffect, static_cast<MyGUI::Widget*>(bonusOverlayText),
                             waveClearOverlayEffect, static_cast<MyGUI::Widget*>(waveClearOverlayText)})
        loseAlpha(w, dt);
    for (MyGUI::TextBox* t : {combosRow.background, combosRow.label, combosRow.labelShadow, combosRow.value,
                              combosRow.valueShadow})
        loseAlpha(t, dt);
}

// The stats' alpha follows the timer straight down, and the combo result and chain gauge fade at 3
// per second. The Combos and Multiply rows vanish at once.
void Priget_GameHUD::showResult(float dt)
{
    if (resultFadeTimer == 0.0f)
        return;
    resultFadeTimer = std::max(0.0f, resultFadeTimer - dt);
    loseAlpha(comboResultPanel, 3.0f * dt);
    loseAlpha(comboResultLabel, 3.0f * dt);
    // The value's alpha follows the label's, so the two always fade together.
    comboResultValue->setAlpha(comboResultLabel->getAlpha());
    loseAlpha(chainTimeFill, 3.0f * dt);
    loseAlpha(chainTimeBack, 3.0f * dt);
    for (const ComboBall& b : comboBalls)
        loseAlpha(b.effect, 2.0f * dt);
    applyStatAlphas(resultFadeTimer, false);
    setRowAlphas(combosRow, 0.0f);
    setRowAlphas(multiplyRow, 0.0f);
}

void Priget_GameHUD::hideStatWidgets()
{
    // Sets everything fadeIn later brings up to zero; the wave bar clip and panel are zeroed here
    // too.
    for (const HudStatRow* row : {&worldRow, &bestRow, &scoreRow, &timeRow, &killsRow, &livesRow, &waveRow})
        setRowAlphas(*row, 0.0f);
    for (MyGUI::Widget* w :
         {waveBarClip, waveBarFill, static_cast<MyGUI::Widget*>(centreCounter),
          static_cast<MyGUI::Widget*>(centreCounterShadow), waveBarPanel, static_cast<MyGUI::Widget*>(waveBarLabel),
          static_cast<MyGUI::Widget*>(waveBarLabelShadow), waveBarBackground, weaponIconBackground,
          static_cast<MyGUI::Widget*>(weaponIconFull), static_cast<MyGUI::Widget*>(weaponIconFill),
          static_cast<MyGUI::Widget*>(ammoLabel), static_cast<MyGUI::Widget*>(ammoLabelShadow),
          static_cast<MyGUI::Widget*>(ammoValue), static_cast<MyGUI::Widget*>(ammoValueShadow), hpBarBackground,
          hpBarFill, static_cast<MyGUI::Widget*>(hpLabel), static_cast<MyGUI::Widget*>(hpLabelShadow),
          static_cast<MyGUI::Widget*>(hpValue), static_cast<MyGUI::Widget*>(hpValueShadow)})
        setAlpha(w, 0.0f);
}
