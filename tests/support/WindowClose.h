#pragma once
// What a window manager does when the player clicks a window's close button or drags its edge.

namespace testsupport {

// Sends the window the WM_DELETE_WINDOW message on the X display of DISPLAY; false when the
// display cannot be opened.
bool requestWindowClose(unsigned long window);

// Gives the window a new size from another client on DISPLAY, as a window manager does; false
// when the display cannot be opened.
bool resizeWindow(unsigned long window, unsigned width, unsigned height);

}  // namespace testsupport
