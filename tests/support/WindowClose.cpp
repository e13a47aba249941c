/*
 * Acts as a window manager would on a window owned by another client. Each call opens its own
 * connection to the default X display, sends one request and closes the connection.
 */
#include "support/WindowClose.h"

#include <X11/Xlib.h>

namespace testsupport {

bool requestWindowClose(unsigned long window)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // The WM_PROTOCOLS client message carries the WM_DELETE_WINDOW atom in its first 32-bit field.
    // With no event mask, it goes to the client that created the window.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    // True means only that the display opened; the send itself is not checked.
    return true;
}

bool resizeWindow(unsigned long window, unsigned width, unsigned height)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XResizeWindow(display, window, width, height);
    // XSync waits until the server has handled the resize before the connection closes.
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

}  // namespace testsupport
