// Signals that ask the game to quit, in a process of their own.
#include "platform/SessionEnd.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Pair {
    int first;
    int second;
};

// The first signal is only noted (the process goes on and reads it); a second one ends the
// process at once with 128 + its number. The child's exit code says which step it reached.
TEST(QuitSignals, TheFirstIsNotedTheSecondEndsTheProcessAtOnce)
{
    const Pair pairs[] = {{SIGTERM, SIGTERM}, {SIGINT, SIGTERM}, {SIGHUP, SIGINT}, {SIGTERM, SIGHUP}};
    for (const Pair p : pairs) {
        SCOPED_TRACE(std::to_string(p.first) + " then " + std::to_string(p.second));
        const pid_t child = fork();
        if (child == 0) {
            if (platform::quitSignal() != 0)
                _exit(2);
            platform::catchQuitSignals();
            raise(p.first);
            if (platform::quitSignal() != p.first)
                _exit(3);
            raise(p.second);
            _exit(4);  // never reached
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + p.second);
    }
}

}  // namespace
