// The lock that keeps a second game off a tree, between real processes.
#include "platform/GameTreeLock.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

using platform::GameTreeLock;
namespace fs = std::filesystem;

namespace {

class TreeLock : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    const fs::path dir = fs::temp_directory_path() / ("vantorel_lock_" + std::to_string(::getpid()));
    const std::string path = (dir / "vantorel.lock").string();
};

// What a lock taken in a new process finds: its state as the process's exit code.
GameTreeLock::State stateInAnotherProcess(const std::string& path)
{
    const pid_t child = fork();
    if (child == 0) {
        GameTreeLock lock(path);
        _exit(static_cast<int>(lock.state()));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return static_cast<GameTreeLock::State>(WEXITSTATUS(status));
}

}  // namespace

TEST_F(TreeLock, HeldByOneProcessAtATime)
{
    {
        GameTreeLock lock(path);
        ASSERT_EQ(lock.state(), GameTreeLock::State::Held);
        EXPECT_EQ(stateInAnotherProcess(path), GameTreeLock::State::HeldElsewhere);
        // A second open of the same tree in this process is kept out as well.
        EXPECT_EQ(GameTreeLock(path).state(), GameTreeLock::State::HeldElsewhere);
    }
    EXPECT_EQ(stateInAnotherProcess(path), GameTreeLock::State::Held);
}

TEST_F(TreeLock, AKilledHolderLeavesNoLockBehind)
{
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        GameTreeLock lock(path);
        const char held = lock.state() == GameTreeLock::State::Held ? 'y' : 'n';
        (void)!write(ready[1], &held, 1);
        for (;;)
            pause();
    }
    close(ready[1]);
    char held = 0;
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    close(ready[0]);
    ASSERT_EQ(held, 'y');
    EXPECT_EQ(GameTreeLock(path).state(), GameTreeLock::State::HeldElsewhere);

    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_TRUE(fs::exists(path));  // the file stays; its lock went with the process
    EXPECT_EQ(GameTreeLock(path).state(), GameTreeLock::State::Held);
}

TEST_F(TreeLock, ALinkUnderItsNameIsReplacedNeverFollowed)
{
    const std::string outside = (dir / "outside.txt").string();
    testsupport::writeTextFile(outside, "outside");
    fs::create_symlink(outside, path);
    GameTreeLock lock(path);
    EXPECT_EQ(lock.state(), GameTreeLock::State::Held);
    EXPECT_EQ(fs::symlink_status(path).type(), fs::file_type::regular);
    EXPECT_EQ(testsupport::readTextFile(outside), "outside");
}

TEST_F(TreeLock, AFolderUnderItsNameGivesNoLockAndNoRefusal)
{
    fs::create_directory(path);
    EXPECT_EQ(GameTreeLock(path).state(), GameTreeLock::State::Unavailable);
    EXPECT_TRUE(fs::is_directory(path));
}
