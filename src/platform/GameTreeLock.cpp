#include "platform/GameTreeLock.h"

#include "platform/Platform.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

LockResult lockOpenFile(int fd, bool wait)
{
    // flock, not fcntl: its lock belongs to the open file, so a second open of the same file in
    // this very process (another thread's save) is kept out as well, and closing some other
    // descriptor of the file never drops it.
    for (;;) {
        if (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0)
            return LockResult::Locked;
        if (errno == EINTR)
            continue;
        return errno == EWOULDBLOCK ? LockResult::HeldElsewhere : LockResult::Failed;
    }
}

namespace {
// The lock file open for locking, made when missing; a link planted under its name is replaced,
// never followed. -1 with the reason written when it cannot be had.
int openLockFile(const std::string& path)
{
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | flags, 0644);
        // A tree the player may not write to still locks through an existing file.
        if (fd < 0 && (errno == EACCES || errno == EROFS))
            fd = ::open(path.c_str(), O_RDONLY | flags);
        if (fd < 0 && errno == ELOOP && attempt == 0) {
            ::unlink(path.c_str());
            continue;
        }
        if (fd < 0) {
            showWarning("Cannot open " + path + " (" + std::strerror(errno) +
                        "); a second game on this tree would not be noticed");
            return -1;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            showWarning(path + " is not a plain file; a second game on this tree would not be noticed");
            return -1;
        }
        return fd;
    }
    return -1;
}
}  // namespace

GameTreeLock::GameTreeLock(const std::string& path)
{
    fd_ = openLockFile(path);
    if (fd_ < 0)
        return;
    switch (lockOpenFile(fd_, false)) {
    case LockResult::Locked: state_ = State::Held; return;
    case LockResult::HeldElsewhere: state_ = State::HeldElsewhere; break;
    case LockResult::Failed: {
        const int error = errno;
        showWarning("Cannot lock " + path + " (" + std::strerror(error) +
                    "); a second game on this tree would not be noticed");
        break;
    }
    }
    ::close(fd_);
    fd_ = -1;
}

GameTreeLock::~GameTreeLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

}  // namespace platform
