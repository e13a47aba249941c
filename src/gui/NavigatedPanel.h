#pragma once
#include "gui/PanelInput.h"
#include "gui/ThreeButtonPanel.h"

#include <cstdint>

namespace OIS {
class Keyboard;
class JoyStick;
class Mouse;
}

// A three-button panel whose highlight follows held inputs, one step per press: the keys, wheel
// and pad of its layout, and the right button. `navLatch` holds from a press until every one of
// them is released.
class NavigatedPanel : public ThreeButtonPanel {
public:
    // How the keyboard, the pad and the right button move the highlight.
    struct Navigation {
        panelinput::Layout layout;
        uint32_t rightClickIndex;      // what a right click away from the buttons selects: the panel's Quit
        bool previousWarnsOverButton;  // whether, with the mouse on a button, previous too only warns
    };

    NavigatedPanel(GameSession* session, MyGUI::Gui* gui, GlobalSounds* sounds, const Navigation& navigation);

    // While the panel is not driven: the latch follows the navigation inputs, so that one held
    // into the panel waits for its release and a new press counts at once.
    void watchInput(const OIS::Keyboard* keyboard, const OIS::JoyStick* joystick, const OIS::Mouse* mouse);

    uint8_t navLatch = 1;

protected:
    // One driven frame: the mouse hit-test, then the right button, else a previous input, else a
    // next one. With the mouse on a button, the right button and next only play the warning click.
    void navigate(const OIS::Keyboard* keyboard, const OIS::JoyStick* joystick, const OIS::Mouse* mouse);

private:
    panelinput::Step heldStep(const OIS::Keyboard* keyboard, const OIS::JoyStick* joystick,
                              const OIS::Mouse* mouse) const;

    Navigation navigation_;
};
