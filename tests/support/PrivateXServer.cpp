#include "support/PrivateXServer.h"

#include <cstdlib>
#include <poll.h>
#include <unistd.h>

namespace testsupport {

PrivateXServer::PrivateXServer(int width, int height)
{
    if (const char* d = getenv("DISPLAY")) {
        hadDisplay_ = true;
        previousDisplay_ = d;
    }
    int fds[2];
    if (pipe(fds) != 0)
        return;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // -displayfd: the server takes the first display whose socket no other server holds (the
    // abstract socket's bind settles it, so two servers starting at once never share one).
    // -noreset: with the default reset, the server drops every client still connecting at the
    // moment its last connected client leaves (a game start that opens one connection to look at
    // the screen and a second for its window meets that), and the new client cannot open the
    // display. The server lives exactly as long as this object.
    server_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                                 "-nolisten", "tcp", "-noreset", "-ac"},
        "", "/dev/null");
    close(fds[1]);
    // Xvfb writes the display number it chose, then a newline, once it accepts clients.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 20000) > 0) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number.push_back(c);
    }
    close(fds[0]);
    if (number.empty())
        return;
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
}

PrivateXServer::~PrivateXServer()
{
    server_.reset();
    if (hadDisplay_)
        setenv("DISPLAY", previousDisplay_.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

}  // namespace testsupport
