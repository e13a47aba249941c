/*
 * Builds and runs the panel shown when a play ends. The panel has a full-screen black background,
 * two cog images, a strip of Retry, Quit and Continue buttons, a result box and a best box. create
 * builds every widget once and registers them with the layout so they follow the window size. show
 * starts a one-second fade that handleInput runs down each frame; handleInput then turns the cogs
 * and passes input to the base class's navigate. setupContinue decides whether the third button is
 * offered and widens the strip to fit it. setResultText shows the result box, and shows the best
 * box only if setBestValue ran before it.
 */
#include "play/Priget_EndPlayMenu.h"

#include "core/CampaignData.h"
#include "core/GameSession.h"
#include "core/PlayerProfile.h"
#include "core/UiTextTable.h"
#include "core/Utilities.h"
#include "platform/TextConversion.h"

#include <MyGUI.h>
#include <MyGUI_RotatingSkin.h>

namespace {

// The text does not inherit alpha, so it stays fully opaque inside boxes drawn at half alpha.
MyGUI::TextBox* makeText(MyGUI::Widget* parent, int left, int top, int width, int height, const char* caption,
                         const char* font, const MyGUI::Colour& colour)
{
    auto* text = parent->createWidget<MyGUI::TextBox>("TextBox", left, top, width, height, MyGUI::Align::Default);
    text->setInheritsAlpha(false);
    text->setCaption(caption);
    text->setFontName(font);
    text->setTextColour(colour);
    return text;
}

// A strip whose right click picks Quit; with the mouse on a button every step only warns.
constexpr NavigatedPanel::Navigation kEndNavigation{panelinput::Layout::Strip, 1, true};

}  // namespace

// Retry (index 0) starts highlighted. create(true) builds every widget here, so the widget
// pointers the other methods use without checks are set from construction on.
Priget_EndPlayMenu::Priget_EndPlayMenu(GameSession* session, MyGUI::Gui* gui, GlobalSounds* sounds)
    : NavigatedPanel(session, gui, sounds, kEndNavigation)
{
    session_->selectedIndex = 0;
    session_->inputLatch = 1;
    create(true);
}

// Only top-level widgets are destroyed; MyGUI destroys a widget's children with it, so the buttons
// and labels go with their parents.
Priget_EndPlayMenu::~Priget_EndPlayMenu()
{
    created = 0;
    for (MyGUI::Widget* w : {background, menuPanel, static_cast<MyGUI::Widget*>(spinCogImage),
                             static_cast<MyGUI::Widget*>(selectCogImage), resultBox, bestBox})
        if (w)
            gui->destroyWidget(w);
}

void Priget_EndPlayMenu::create(bool show)
{
    if (created)
        return;
    Priget::create(show);
    const MyGUI::IntSize view = MyGUI::RenderManager::getInstance().getViewSize();
    const int W = view.width;
    const int H = view.height;

    background = gui->createWidget<MyGUI::Widget>("WhiteSkin", 0, 0, W, H, MyGUI::Align::Default, "Backgound");
    background->setAlpha(0.0f);
    background->setColour(MyGUI::Colour::Black);
    background->setVisible(false);

    // The 64-pixel spinning cog is centred on the strip's left end, (W - 328) / 2. The 128-pixel
    // cog is centred across the screen, just above the strip.
    spinCogImage = makeCog("Backgound2", (W - 328) / 2 - 32, H - 180, 64, "hudCogW1.png", 0.0f, spinCog);
    selectCogImage = makeCog("Backgound2", (W - 128) / 2, H - 196, 128, "hudCogW2.png", 0.0f, selectCog);

    // Starts 328 wide, which holds two buttons: 8 + 160 + 152 + 8. setupContinue widens it to 488
    // when Continue is offered.
    menuPanel = gui->createWidget<MyGUI::Widget>("WhiteSkin", (W - 328) / 2, H - 148, 328, 48,
                                                 MyGUI::Align::Default, "Main", "pM_mMenu");
    menuPanel->setAlpha(0.0f);
    menuPanel->setColour(MyGUI::Colour::Black);
    const char* const names[3] = {"pm_bRet", "pm_bQui", "pm_bCont"};
    const char* const captions[3] = {"Retry", "Quit", "Continue"};
    for (int i = 0; i < 3; ++i) {
        buttons[i] = menuPanel->createWidget<MyGUI::Button>("SelectedButton", 8 + 160 * i, 8, 152, 32,
                                                            MyGUI::Align::Default, names[i]);
        buttons[i]->setCaption(captions[i]);
        buttons[i]->setInheritsAlpha(false);
        // The buttons start invisible; handleInput brings each one in on its own schedule during
        // the fade.
        buttons[i]->setAlpha(0.0f);
        bindMoveSound(buttons[i]);
    }

    resultBox = gui->createWidget<MyGUI::Widget>("WhiteSkin", (W - 300) / 2, 100, 300, 90, MyGUI::Align::Default,
                                                 "Backgound");
    resultBox->setAlpha(0.5f);
    resultBox->setColour(MyGUI::Colour::Black);
    resultBox->setVisible(false);
    // The labels keep full alpha because makeText cut their alpha inheritance; the box behind them
    // is at 0.5.
    resultLabel = makeText(resultBox, 10, 10, 280, 40, "Result: ", "ArialBold.24", MyGUI::Colour::White);
    resultLabel->setAlpha(1.0f);
    resultValue = makeText(resultBox, 0, 50, 300, 40, "0000", "ArialBold.20", MyGUI::Colour(1.0f, 0.5f, 0.0f, 1.0f));
    resultValue->setAlpha(1.0f);
    resultValue->setTextAlign(MyGUI::Align::Center);

    bestBox = gui->createWidget<MyGUI::Widget>("WhiteSkin", (W - 168) / 2, 210, 168, 48, MyGUI::Align::Default,
                                               "Main");
    bestBox->setAlpha(0.5f);
    bestBox->setInheritsAlpha(false);
    bestBox->setColour(MyGUI::Colour::Black);
    bestBox->setVisible(false);
    bestLabel = makeText(bestBox, 8, 6, 100, 30, "Best:", "ArialBold.14", MyGUI::Colour(0.5f, 0.5f, 0.5f, 1.0f));
    bestValue = makeText(bestBox, 16, 18, 136, 30, "0000", "ArialBold.14", MyGUI::Colour::White);
    bestValue->setTextAlign(MyGUI::Align::Right | MyGUI::Align::Top);

    using A = ViewLayout::Anchor;
    // The background stretches with the window, the strip and cogs stay centred on the bottom
    // edge, and the two boxes stay centred on the top edge.
    layout.follow(background, A::Stretch, A::Stretch);
    layout.follow(spinCogImage, A::Centre, A::End);
    layout.follow(selectCogImage, A::Centre, A::End);
    layout.follow(menuPanel, A::Centre, A::End);
    layout.follow(resultBox, A::Centre, A::Start);
    layout.follow(bestBox, A::Centre, A::Start);

    // The captions set above are defaults; setLabelTexts replaces them only when a profile has
    // text tables.
    setButtonStates();
    setLabelTexts();
}

// fadeTime is zeroed, so toggling here skips the fade and leaves every alpha as it was. Continue
// is shown only when setupContinue offered it.
void Priget_EndPlayMenu::setVisible(bool on)
{
    fadeTime = 0.0f;
    spinCogImage->setVisible(on);
    selectCogImage->setVisible(on);
    menuPanel->setVisible(on);
    buttons[0]->setVisible(on);
    buttons[1]->setVisible(on);
    if (continueAvailable)
        buttons[2]->setVisible(on);
}

// Showing restarts the fade from fadeTime 1 with a clear background. Hiding only hides the
// background and stops the fade; the strip and cogs keep their visibility until setVisible changes
// it.
void Priget_EndPlayMenu::show(bool on)
{
    fitToView();
    visible = on ? 1 : 0;
    session_->selectedIndex = 0;
    background->setVisible(on);
    if (on) {
        menuPanel->setAlpha(0.5f);
        menuPanel->setVisible(true);
        buttons[0]->setVisible(true);
        buttons[1]->setVisible(true);
        if (continueAvailable)
            buttons[2]->setVisible(true);
        background->setVisible(true);
        spinCogImage->setVisible(true);
        selectCogImage->setVisible(true);
        fadeTime = 1.0f;
        background->setAlpha(0.0f);
    } else {
        fadeTime = 0.0f;
    }
}

void Priget_EndPlayMenu::handleInput(float dt, OIS::Keyboard* keyboard, OIS::JoyStick* joystick, OIS::Mouse* mouse)
{
    if (!created)
        return;
    fitToView();
    // fadeTime runs from 1 down to 0. Each widget maps its own window of fadeTime onto its alpha,
    // so the items come in one after another. For example, at fadeTime 0.5 the background is at
    // 0.25 × (1 − 0.5/0.75) ≈ 0.083 and the spinning cog is already at its full 0.5. Retry is full
    // at 0.4, Quit at 0.3 and Continue at 0.2, so the buttons appear left to right.
    if (fadeTime != 0.0f) {
        fadeTime -= dt;
        if (fadeTime <= 0.0f)
            fadeTime = 0.0f;
        background->setAlpha(remapClamped(0.0f, 0.75f, fadeTime, 0.25f, 0.0f));
        spinCogImage->setAlpha(remapClamped(0.6f, 1.0f, fadeTime, 0.5f, 0.0f));
        selectCogImage->setAlpha(remapClamped(0.5f, 0.75f, fadeTime, 0.5f, 0.0f));
        buttons[0]->setAlpha(remapClamped(0.4f, 0.65f, fadeTime, 1.0f, 0.0f));
        buttons[1]->setAlpha(remapClamped(0.3f, 0.55f, fadeTime, 1.0f, 0.0f));
        buttons[2]->setAlpha(remapClamped(0.2f, 0.45f, fadeTime, 1.0f, 0.0f));
    }
    // While hidden, the fade still runs but the cogs stand still and no input is read.
    if (!visible)
        return;

    // The turn is scaled by 1 − fadeTime, so the cogs start still and reach full speed as the fade
    // ends.
    const float k = (1.0f - fadeTime) * dt;
    if (spinCog)
        spinCog->setAngle(spinCog->getAngle() - k * 3.5f);
    turnSelectCog(selectCog, k * 5.5f);

    navigate(keyboard, joystick, mouse);
}

void Priget_EndPlayMenu::setResultText(std::string text)
{
    // The best box shows only if setBestValue already ran, so callers set the best value before
    // the result text.
    resultBox->setVisible(true);
    if (hasBest)
        bestBox->setVisible(true);
    resultValue->setCaption(toUTFString(text));
}

void Priget_EndPlayMenu::setBestValue(float value, bool asTime)
{
    hasBest = 1;
    // asTime chooses the race-time form (minutes, seconds, thousandths) over the score form.
    bestValue->setCaption(asTime ? formatRaceTime(value) : formatScore(value));
}

void Priget_EndPlayMenu::setupContinue()
{
    MyGUI::Button* cont = buttons[2];
    // Outside challenge play, Continue is disabled and not offered, so neither show nor setVisible
    // will reveal it.
    if (!session_->challengeMode) {
        cont->setEnabled(false);
        continueAvailable = 0;
    } else {
        // In challenge play Continue is offered even when disabled, so the strip always holds
        // three buttons then.
        continueAvailable = 1;
        const CampaignData* campaign = session_->campaign;
        const uint32_t t = session_->selectedTier;
        const uint32_t c = session_->selectedChallenge;
        if (!campaign) {
            // No campaign to look the next challenge up in: nothing to continue to.
            cont->setEnabled(false);
        } else {
            uint32_t nextTier = 0;
            uint32_t nextChallenge = 0;
            // When there is no next challenge, the button keeps whatever enabled state it already
            // had.
            if (campaign->nextChallenge(t, c, nextTier, nextChallenge)) {
                const ChallengeStatus status = campaign->getChallengeStatus(nextTier, nextChallenge);
                const ChallengeDef* next = campaign->getChallenge(nextTier, nextChallenge);
                // A locked next challenge, or one with no definition, disables Continue. Otherwise
                // Continue is enabled once the campaign's points reach the challenge's
                // requirement.
                if (status == ChallengeStatus::PointsLocked || status == ChallengeStatus::StoryLocked || !next)
                    cont->setEnabled(false);
                else
                    cont->setEnabled(campaign->pointsEarned >= next->requiredPoints);
            }
        }
    }
    const MyGUI::IntSize view = MyGUI::RenderManager::getInstance().getViewSize();
    // Three buttons need 8 + 160 × 2 + 152 + 8 = 488 pixels. The strip is registered with the
    // layout again so a later resize keeps the new width.
    const int width = continueAvailable ? 488 : 328;
    menuPanel->setCoord((view.width - width) / 2, view.height - 148, width, 48);
    layout.follow(menuPanel, ViewLayout::Anchor::Centre, ViewLayout::Anchor::End);
}

void Priget_EndPlayMenu::setLabelTexts()
{
    uint32_t language = 0;
    // textTables fills in the language. With no profile, the default captions from create stay.
    const PlayerProfile* profile = textTables(language);
    if (!profile)
        return;
    buttons[0]->setCaption(toUTFString(profile->getText(language, UiTextId::EndRetry)));
    buttons[1]->setCaption(toUTFString(profile->getText(language, UiTextId::EndQuit)));
    buttons[2]->setCaption(toUTFString(profile->getText(language, UiTextId::EndContinue)));
    resultLabel->setCaption(toUTFString(profile->getText(language, UiTextId::EndResult) + ":"));
    bestLabel->setCaption(toUTFString(profile->getText(language, UiTextId::EndBest) + ":"));
}

void Priget_EndPlayMenu::setButtonStates()
{
    const uint32_t index = session_->selectedIndex;
    // Any index other than 1 or 2 highlights Retry; for example, index 5 highlights button 0.
    const int selected = (index == 1 || index == 2) ? static_cast<int>(index) : 0;
    for (int i = 0; i < 3; ++i) {
        if (!buttons[i] || (i == 2 && !buttons[i]->getEnabled()))
            continue;
        buttons[i]->_setWidgetState(i == selected ? "normal" : "normal_NotSel");
    }
}
