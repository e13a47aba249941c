#pragma once
// The navigation inputs the three-button panels read: keys held, the wheel, and the pad's first
// hat and axes (only while the pad is enabled and present).
#include <cstdint>

namespace OIS {
class Keyboard;
class JoyStick;
class Mouse;
}

namespace panelinput {

bool keyDown(const OIS::Keyboard* keyboard, int key);
// Relative wheel motion of this frame (0 without a mouse).
int wheel(const OIS::Mouse* mouse);
bool rightButtonDown(const OIS::Mouse* mouse);
// The direction bits of hat 0, or 0 (centred) when the pad is not to be read.
int hat(const OIS::JoyStick* joystick, bool padEnabled);
// Whether pad button `index` is down (false when the pad is not to be read or lacks it).
bool padButtonDown(const OIS::JoyStick* joystick, bool padEnabled, int index);
// Axis `index`'s value, or 0 when the pad is not to be read or has no such axis.
int axis(const OIS::JoyStick* joystick, bool padEnabled, int index);

constexpr int kAxisLow = -16384;   // below: previous
constexpr int kAxisHigh = 16383;   // above: next

// Which way a panel's buttons run, and so which inputs step its highlight back and forth.
enum class Layout {
    // Up, W, wheel up / Down, S, wheel down; the pad's hat north / south and axis 0.
    Column,
    // The column's keys and wheel, plus Left, A / Right, D; the pad's hat west / east and axis 1.
    Strip,
};

enum class Step { None, Previous, Next };

// The step the held inputs ask for (the pad only while enabled); previous wins over next.
Step heldStep(Layout layout, const OIS::Keyboard* keyboard, const OIS::JoyStick* joystick, const OIS::Mouse* mouse,
              bool padEnabled);

}  // namespace panelinput
