/*
 * Moves a three-button panel's selection from held keys, wheel, pad and the right mouse button,
 * acting once per press through the `navLatch` latch. navigate runs on driven frames and acts only
 * while the latch is clear; watchInput keeps the latch in step on other frames. heldStep reads the
 * inputs of the panel's layout and honours the session's gamepad setting.
 */
#include "gui/NavigatedPanel.h"

#include "core/GameSession.h"

NavigatedPanel::NavigatedPanel(GameSession* session, MyGUI::Gui* gui, GlobalSounds* sounds,
                               const Navigation& navigation)
    : ThreeButtonPanel(session, gui, sounds), navigation_(navigation)
{
}

void NavigatedPanel::watchInput(const OIS::Keyboard* keyboard, const OIS::JoyStick* joystick,
                                const OIS::Mouse* mouse)
{
    const bool held =
        panelinput::rightButtonDown(mouse) || heldStep(keyboard, joystick, mouse) != panelinput::Step::None;
    // Example: a key held while the panel opens leaves the latch at 1, so the first driven frame
    // ignores it; once it is released the latch drops to 0 and the next press acts at once.
    navLatch = held ? 1 : 0;
}

void NavigatedPanel::navigate(const OIS::Keyboard* keyboard, const OIS::JoyStick* joystick, const OIS::Mouse* mouse)
{
    hitTestButtons(mouse);
    // The right button is handled first and returns, so a step input held with it does nothing
    // that frame.
    if (panelinput::rightButtonDown(mouse)) {
        if (!navLatch) {
            if (session_->mouseOverButton) {
                playWarningClick();
            } else {
                session_->selectedIndex = navigation_.rightClickIndex;
                setButtonStates();
            }
        }
        navLatch = 1;
        return;
    }
    const panelinput::Step step = heldStep(keyboard, joystick, mouse);
    // Only a frame with nothing held clears the latch.
    if (step == panelinput::Step::None) {
        navLatch = 0;
        return;
    }
    if (!navLatch) {
        const bool previous = step == panelinput::Step::Previous;
        if (session_->mouseOverButton && (!previous || navigation_.previousWarnsOverButton)) {
            playWarningClick();
        } else {
            if (previous)
                selectPreviousButton();
            else
                playMenuSelectSound();
            setButtonStates();
        }
    }
    navLatch = 1;
}

panelinput::Step NavigatedPanel::heldStep(const OIS::Keyboard* keyboard, const OIS::JoyStick* joystick,
                                          const OIS::Mouse* mouse) const
{
    return panelinput::heldStep(navigation_.layout, keyboard, joystick, mouse, session_->gamepadEnabled != 0);
}
