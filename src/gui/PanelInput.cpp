/*
 * Reads the OIS devices for menu navigation and turns them into a previous, next or no step for a
 * column or a strip layout. Every reader treats a null device as idle, and the pad readers also
 * treat a disabled pad as idle, so callers can pass whichever devices they have.
 */
#include "gui/PanelInput.h"

#include <OIS/OIS.h>

#include <array>

namespace panelinput {

bool keyDown(const OIS::Keyboard* keyboard, int key)
{
    return keyboard && keyboard->isKeyDown(static_cast<OIS::KeyCode>(key));
}

// The mouse state's relative Z, the wheel's motion, and 0 without a mouse.
int wheel(const OIS::Mouse* mouse) { return mouse ? mouse->getMouseState().Z.rel : 0; }

bool rightButtonDown(const OIS::Mouse* mouse)
{
    return mouse && mouse->getMouseState().buttonDown(OIS::MB_Right);
}

int hat(const OIS::JoyStick* joystick, bool padEnabled)
{
    if (!joystick || !padEnabled)
        return OIS::Pov::Centered;
    return joystick->getJoyStickState().mPOV[0].direction;
}

bool padButtonDown(const OIS::JoyStick* joystick, bool padEnabled, int index)
{
    if (!joystick || !padEnabled)
        return false;
    const auto& buttons = joystick->getJoyStickState().mButtons;
    // An index outside the state's button list reads as released instead of reading past its end.
    return index >= 0 && static_cast<size_t>(index) < buttons.size() && buttons[index];
}

int axis(const OIS::JoyStick* joystick, bool padEnabled, int index)
{
    if (!joystick || !padEnabled)
        return 0;
    const auto& axes = joystick->getJoyStickState().mAxes;
    return index >= 0 && static_cast<size_t>(index) < axes.size() ? axes[index].abs : 0;
}

namespace {

// The inputs that step one way.
struct Direction {
    // Entries left out of an initialiser are zero, which is KC_UNASSIGNED in OIS, so the column's
    // two keys fill only slots 0 and 1.
    std::array<OIS::KeyCode, 4> keys;  // KC_UNASSIGNED: no key
    int wheelSign;                     // the sign of the wheel's motion
    std::array<int, 3> hats;           // hat 0 directions
    int axisIndex;
    int axisSign;  // -1: below kAxisLow, +1: above kAxisHigh
};

// Previous, then next, of each layout.
constexpr Direction kColumn[2] = {
    {{OIS::KC_UP, OIS::KC_W}, 1, {OIS::Pov::North, OIS::Pov::NorthEast, OIS::Pov::NorthWest}, 0, -1},
    {{OIS::KC_DOWN, OIS::KC_S}, -1, {OIS::Pov::South, OIS::Pov::SouthEast, OIS::Pov::SouthWest}, 0, 1},
};
// The strip adds left and right keys and west and east hat directions to up and down, and reads
// axis 1 where the column reads axis 0.
constexpr Direction kStrip[2] = {
    {{OIS::KC_UP, OIS::KC_W, OIS::KC_LEFT, OIS::KC_A}, 1, {OIS::Pov::West, OIS::Pov::NorthWest, OIS::Pov::SouthWest},
     1, -1},
    {{OIS::KC_DOWN, OIS::KC_S, OIS::KC_RIGHT, OIS::KC_D}, -1,
     {OIS::Pov::East, OIS::Pov::NorthEast, OIS::Pov::SouthEast}, 1, 1},
};

bool held(const Direction& d, const OIS::Keyboard* keyboard, const OIS::JoyStick* joystick, const OIS::Mouse* mouse,
          bool padEnabled)
{
    for (OIS::KeyCode key : d.keys)
        if (key != OIS::KC_UNASSIGNED && keyDown(keyboard, key))
            return true;
    const int z = wheel(mouse);
    // Example for previous (wheelSign 1): a wheel motion of +120 counts, while -120 or 0 does not.
    if (d.wheelSign > 0 ? z > 0 : z < 0)
        return true;
    const int pov = hat(joystick, padEnabled);
    for (int h : d.hats)
        if (pov == h)
            return true;
    const int value = axis(joystick, padEnabled, d.axisIndex);
    // The axis is checked last; values between kAxisLow and kAxisHigh count as neither way.
    return d.axisSign < 0 ? value < kAxisLow : value > kAxisHigh;
}

}  // namespace

Step heldStep(Layout layout, const OIS::Keyboard* keyboard, const OIS::JoyStick* joystick, const OIS::Mouse* mouse,
              bool padEnabled)
{
    const Direction* ways = layout == Layout::Column ? kColumn : kStrip;
    // Previous is tested first, so with both ways held the step is Previous.
    if (held(ways[0], keyboard, joystick, mouse, padEnabled))
        return Step::Previous;
    if (held(ways[1], keyboard, joystick, mouse, padEnabled))
        return Step::Next;
    return Step::None;
}

}  // namespace panelinput
