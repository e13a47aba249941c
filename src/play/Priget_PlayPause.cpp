/*
 * Pause menu over play: a full-view dimmer, two spinning cogs and a column of Resume, Retry and
 * Quit buttons. show starts one of two countdowns, fadeTime to open or closeTime to close, and
 * zeroes the other. Each frame, handleInput runs the opening, then spins the cogs and passes input
 * to navigate while the menu is visible. animate runs the closing and hides the pieces in turn.
 * The constructor builds the widgets once and the destructor destroys them.
 */
#include "play/Priget_PlayPause.h"

#include "core/GameSession.h"
#include "core/GlobalSounds.h"
#include "core/PlayerProfile.h"
#include "core/UiTextTable.h"
#include "core/Utilities.h"
#include "platform/TextConversion.h"

#include <MyGUI.h>
#include <MyGUI_RotatingSkin.h>

namespace {

// A column whose right click picks Quit; Up moves even with the mouse on a button.
constexpr NavigatedPanel::Navigation kNavigation{panelinput::Layout::Column, 2, false};

}  // namespace

Priget_PlayPause::Priget_PlayPause(GameSession* session, MyGUI::Gui* gui, GlobalSounds* sounds)
    : NavigatedPanel(session, gui, sounds, kNavigation)
{
    // The highlight starts on the first button, Resume.
    session_->selectedIndex = 0;
    session_->inputLatch = 1;
    create(true);
}

Priget_PlayPause::~Priget_PlayPause()
{
    created = 0;
    for (MyGUI::Widget* w : {background, menuPanel, static_cast<MyGUI::Widget*>(spinCogImage),
                             static_cast<MyGUI::Widget*>(selectCogImage)})
        if (w)
            gui->destroyWidget(w);
}

void Priget_PlayPause::create(bool show)
{
    if (created)
        return;
    Priget::create(show);
    const MyGUI::IntSize view = MyGUI::RenderManager::getInstance().getViewSize();

    background = gui->createWidget<MyGUI::Widget>("WhiteSkin", 0, 0, view.width, view.height,
                                                  MyGUI::Align::Default, "OverPause");
    background->setAlpha(0.25f);
    background->setColour(MyGUI::Colour::Black);
    background->setVisible(false);
    // The dimmer lies over the column's layer: it must leave the mouse to the buttons.
    background->setNeedMouseFocus(false);
    // The rest keeps to the top left corner.
    layout.follow(background, ViewLayout::Anchor::Stretch, ViewLayout::Anchor::Stretch);

    spinCogImage = makeCog("OverPause", 10, 18, 128, "hudCogW1.png", 0.5f, spinCog);
    selectCogImage = makeCog("OverPause", 24, -6, 64, "hudCogW2.png", 0.5f, selectCog);

    menuPanel = gui->createWidget<MyGUI::Widget>("WhiteSkin", kColumnLeft, kColumnTop, kColumnWidth, kColumnHeight,
                                                 MyGUI::Align::Default, "Main", "pM_mMenu");
    menuPanel->setAlpha(0.5f);
    menuPanel->setColour(MyGUI::Colour::Black);

    const char* const names[3] = {"pm_bRes", "pm_bRet", "pm_bQui"};
    const char* const captions[3] = {"Resume", "Retry", "Quit"};
    for (int i = 0; i < 3; ++i) {
        // Button tops are 8, 48 and 88: a 32-pixel button every 40 pixels.
        buttons[i] = menuPanel->createWidget<MyGUI::Button>("SelectedButton", 8, 8 + 40 * i, 152, 32,
                                                            MyGUI::Align::Default, names[i]);
        buttons[i]->setCaption(captions[i]);
        buttons[i]->setInheritsAlpha(false);
        buttons[i]->setAlpha(1.0f);
        bindMoveSound(buttons[i]);
    }
    setLabelTexts();
    setButtonStates();
}

// The buttons in the player's language; without text tables the English captions stay.
void Priget_PlayPause::setLabelTexts()
{
    uint32_t language = 0;
    const PlayerProfile* profile = textTables(language);
    if (!profile)
        return;
    const UiTextId texts[3] = {UiTextId::PauseResume, UiTextId::EndRetry, UiTextId::EndQuit};
    for (int i = 0; i < 3; ++i)
        buttons[i]->setCaption(toUTFString(profile->getText(language, texts[i])));
}

void Priget_PlayPause::reset(bool on)
{
    // With both timers cleared, neither handleInput nor animate moves anything until show runs
    // again; the dimmer's visibility is left as it was.
    fadeTime = 0.0f;
    closeTime = 0.0f;
    spinCogImage->setAlpha(0.5f);
    selectCogImage->setAlpha(0.5f);
    for (MyGUI::Widget* w : {static_cast<MyGUI::Widget*>(spinCogImage), static_cast<MyGUI::Widget*>(selectCogImage),
                             menuPanel, static_cast<MyGUI::Widget*>(buttons[0]),
                             static_cast<MyGUI::Widget*>(buttons[1]), static_cast<MyGUI::Widget*>(buttons[2])})
        w->setVisible(on);
}

void Priget_PlayPause::show(bool on)
{
    fitToView();
    visible = on ? 1 : 0;
    // Each opening or closing puts the highlight back on Resume.
    session_->selectedIndex = 0;
    background->setVisible(on);
    if (on) {
        setButtonStates();
        spinCogImage->setAlpha(0.0f);
        selectCogImage->setAlpha(0.0f);
        menuPanel->setAlpha(0.5f);
        menuPanel->setVisible(true);
        for (MyGUI::Button* b : buttons)
            b->setVisible(true);
        background->setVisible(true);
        spinCogImage->setVisible(true);
        selectCogImage->setVisible(true);
        closeTime = 0.0f;
        fadeTime = 1.0f;
        // The column jumps to y 20, and handleInput moves it between 20 and kColumnTop over the
        // fadeTime window 1.0 to 0.75.
        menuPanel->setPosition(menuPanel->getLeft(), 20);
        // The dimmer starts clear and reaches its 0.25 alpha over the window 0.75 to 0.
        background->setAlpha(0.0f);
    } else {
        closeTime = 1.0f;
        fadeTime = 0.0f;
    }
}

void Priget_PlayPause::handleInput(float dt, OIS::Keyboard* keyboard, OIS::JoyStick* joystick, OIS::Mouse* mouse)
{
    if (!created)
        return;
    fitToView();
    // The opening runs before the visibility test; once the timer is zero the widgets keep their
    // last positions and alphas.
    if (fadeTime != 0.0f) {
        fadeTime -= dt;
        // Clamped at 0 so the timer never goes negative and every remap lands on its end value.
        if (fadeTime <= 0.0f)
            fadeTime = 0.0f;
        menuPanel->setPosition(menuPanel->getLeft(),
                               static_cast<int>(remapClamped(0.75f, 1.0f, fadeTime, kColumnTop, 20)));
        background->setAlpha(remapClamped(0.0f, 0.75f, fadeTime, 0.25f, 0.0f));
        spinCogImage->setAlpha(remapClamped(0.6f, 1.0f, fadeTime, 0.5f, 0.0f));
        selectCogImage->setAlpha(remapClamped(0.5f, 0.75f, fadeTime, 0.5f, 0.0f));
    }
    if (!visible)
        return;

    // The cogs speed up as the opening ends: fadeTime 0.5 and dt 0.02 give k = 0.01, turning the
    // large cog by 0.035 and passing 0.055 to the small one.
    const float k = (1.0f - fadeTime) * dt;
    if (spinCog)
        spinCog->setAngle(spinCog->getAngle() - k * 3.5f);
    turnSelectCog(selectCog, k * 5.5f);

    navigate(keyboard, joystick, mouse);
}

void Priget_PlayPause::animate(float dt)
{
    // Zero while the menu is open or once a closing has finished; show(false) sets it to 1.0.
    if (closeTime == 0.0f)
        return;
    closeTime -= dt;
    if (closeTime <= 0.0f) {
        closeTime = 0.0f;
        background->setVisible(false);
        spinCogImage->setVisible(false);
        selectCogImage->setVisible(false);
    }
    spinCogImage->setAlpha(remapClamped(0.0f, 0.5f, closeTime, 0.0f, 0.5f));
    selectCogImage->setAlpha(remapClamped(0.5f, 1.0f, closeTime, 0.0f, 0.5f));
    menuPanel->setAlpha(remapClamped(0.3f, 0.7f, closeTime, 0.0f, 0.5f));
    // Buttons vanish from the top down: from closeTime 1.0, Resume goes after 0.2 s, Retry after
    // 0.3 s, Quit after 0.4 s, and the column itself after 0.8 s.
    if (closeTime < 0.8f)
        buttons[0]->setVisible(false);
    if (closeTime < 0.7f)
        buttons[1]->setVisible(false);
    if (closeTime < 0.6f)
        buttons[2]->setVisible(false);
    if (closeTime < 0.2f)
        menuPanel->setVisible(false);
    // The large cog keeps turning, slowing to a stop as closeTime reaches 0.
    if (spinCog)
        spinCog->setAngle(spinCog->getAngle() - dt * closeTime * 3.5f);
}
