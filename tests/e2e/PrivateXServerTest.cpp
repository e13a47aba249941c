// The tests' own X server: every client that connects to it while others come and go is served.
#include "support/PrivateXServer.h"

#include <gtest/gtest.h>
// After the test framework: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using testsupport::PrivateXServer;

namespace {

// Opens, uses and closes a connection to DISPLAY `rounds` times; the number that failed.
int connectRepeatedly(int rounds)
{
    int failed = 0;
    for (int i = 0; i < rounds; ++i) {
        Display* display = XOpenDisplay(nullptr);
        if (!display) {
            ++failed;
            continue;
        }
        XSync(display, False);
        XCloseDisplay(display);
    }
    return failed;
}

}  // namespace

// Clients that connect while the last other one leaves (a game start that looks at the screen
// through one connection and opens its window through another, X tools polling beside it): none
// is turned away. A server that resets when its last client leaves drops the ones connecting.
TEST(PrivateXServer, ClientsComingAndGoingAtOnceAreAllServed)
{
    PrivateXServer xserver;
    ASSERT_TRUE(xserver.ok()) << "Xvfb did not start";
    ASSERT_EQ(std::string(std::getenv("DISPLAY")), xserver.display());

    const int clients = 4, rounds = 150;
    std::vector<pid_t> children;
    for (int c = 0; c < clients; ++c) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
            _exit(std::min(connectRepeatedly(rounds), 100));
        children.push_back(pid);
    }
    int failed = 0;
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        failed += WEXITSTATUS(status);
    }
    EXPECT_EQ(failed, 0) << "connections refused out of " << clients * rounds;
}

// Two servers of two tests at once: each has its own display, and the clients of each reach it.
TEST(PrivateXServer, TwoServersAtOnceHaveDisplaysOfTheirOwn)
{
    PrivateXServer first(640, 480);
    ASSERT_TRUE(first.ok());
    {
        PrivateXServer second(800, 600);
        ASSERT_TRUE(second.ok());
        EXPECT_NE(first.display(), second.display());
        for (const PrivateXServer* server : {&first, &second}) {
            Display* display = XOpenDisplay(server->display().c_str());
            ASSERT_NE(display, nullptr) << server->display();
            EXPECT_EQ(DisplayWidth(display, DefaultScreen(display)), server == &first ? 640 : 800);
            XCloseDisplay(display);
        }
    }
    // The second one gone, DISPLAY names the first again, which still serves.
    EXPECT_EQ(std::string(std::getenv("DISPLAY")), first.display());
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(DisplayWidth(display, DefaultScreen(display)), 640);
    XCloseDisplay(display);
}
