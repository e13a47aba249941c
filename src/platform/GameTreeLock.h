#pragma once
// Advisory locks on open files: the kernel drops them with the last descriptor of the open file,
// so a game that crashed or was killed never leaves one behind.
#include <string>

namespace platform {

enum class LockResult { Locked, HeldElsewhere, Failed };
// Takes an exclusive lock on an open file. `wait` waits for another holder to let go; without it
// a lock held through another open file gives HeldElsewhere at once.
LockResult lockOpenFile(int fd, bool wait);

// One game per game tree: an exclusive lock on a file of the tree, held from construction to
// destruction. The file is made when missing; its contents mean nothing.
class GameTreeLock {
public:
    enum class State {
        Held,          // this game is the tree's only one
        HeldElsewhere, // another running game holds it
        Unavailable    // no lock can be had here (the reason was written to standard error)
    };
    explicit GameTreeLock(const std::string& path);
    ~GameTreeLock();
    GameTreeLock(const GameTreeLock&) = delete;
    GameTreeLock& operator=(const GameTreeLock&) = delete;

    State state() const { return state_; }

private:
    int fd_ = -1;
    State state_ = State::Unavailable;
};

}  // namespace platform
