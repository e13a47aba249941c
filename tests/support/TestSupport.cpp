/*
 * Test fixtures around the game's files and process: a throwaway copy of the game tree under the
 * temp folder, a scoped working directory, silent sound output, whole-file reads and writes, and a
 * full disk made by lowering the file-size limit. Each scoped type restores in its destructor what
 * its constructor changed.
 */
#include "support/TestSupport.h"

#include <Ogre.h>
#include <OgreDefaultHardwareBufferManager.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testsupport {

std::string gameTreeDir() { return GAME_TREE_DIR; }
std::string repoDataDir() { return REPO_DATA_DIR; }

namespace {

// Copies `from` (a file or a folder, recursively) to `to`, over what is there. The game's executable
// is linked instead, where the file system allows: nothing writes it, and a copy of it is most of
// the tree's bytes, written again for every test that makes a tree.
void copyTree(const fs::path& from, const fs::path& to, const fs::path& treeRoot)
{
    // Folders recurse entry by entry, and files overwrite what is there, so parts land on the
    // skeleton folders made first.
    if (fs::is_directory(from)) {
        fs::create_directories(to);
        for (const fs::directory_entry& entry : fs::directory_iterator(from))
            copyTree(entry.path(), to / entry.path().filename(), treeRoot);
        return;
    }
    // Only the executable is linked. The old file is removed first because a hard link fails onto
    // an existing name. Any error, such as a link across file systems, falls back to a copy.
    if (from == treeRoot / "Bin/Game/vantorel") {
        std::error_code ec;
        fs::remove(to, ec);
        fs::create_hard_link(from, to, ec);
        if (!ec)
            return;
    }
    fs::copy(from, to, fs::copy_options::overwrite_existing);
}

}  // namespace

TempGameTree::TempGameTree(std::initializer_list<const char*> parts)
{
    // The process id and a per-process counter keep trees apart, both across parallel test
    // processes and for several trees in one process.
    static std::atomic<int> counter{0};
    const fs::path base = fs::temp_directory_path() /
                          ("vantorel_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    // This clears what an earlier process with the same id left behind.
    fs::remove_all(base);
    root_ = base.string();
    // The skeleton folders exist even when only a few parts are copied.
    for (const char* d : {"Bin/Game", "Saves", "Resultados", "Video", "Data/System", "Data/GamePlay",
                          "Data/Effects", "Data/Reactor", "Data/Scenes", "Data/Cutscene", "Data/GUI",
                          "Objects/Warheads"})
        fs::create_directories(base / d);
    const fs::path src = gameTreeDir();
    // With no parts, the whole tree is copied. Otherwise each named part, file or folder, is
    // copied after its parent folders are made.
    if (parts.size() == 0) {
        copyTree(src, base, src);
    } else {
        for (const char* p : parts) {
            fs::create_directories((base / p).parent_path());
            copyTree(src / p, base / p, src);
        }
    }
}

TempGameTree::~TempGameTree()
{
    // The error-code overloads keep this destructor from throwing.
    std::error_code ec;
    fs::remove_all(root_, ec);
}

ScopedWorkDir::ScopedWorkDir(const std::string& dir) : previous_(fs::current_path().string())
{
    fs::current_path(dir);
}

ScopedWorkDir::~ScopedWorkDir()
{
    std::error_code ec;
    fs::current_path(previous_, ec);
}

bool useNullSoundOutput()
{
    // An existing ALSOFT_CONF is left to choose the driver, and the 0 keeps any ALSOFT_DRIVERS
    // already set.
    if (!std::getenv("ALSOFT_CONF"))
        ::setenv("ALSOFT_DRIVERS", "null", 0);
    return true;
}

std::string readTextFile(const std::string& path)
{
    // A file that cannot be opened gives an empty string rather than an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeTextFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

FullDisk::FullDisk(size_t bytes)
{
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing the
    // process; that failure is the full disk the tests see.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    previousLimit_ = limit.rlim_cur;
    // Only the soft limit is lowered, so the destructor can raise it back without privilege.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        throw std::runtime_error("cannot lower the file-size limit");
}

FullDisk::~FullDisk()
{
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(previousLimit_);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // The signal handler is restored only after the limit, so no write is killed in between.
    std::signal(SIGXFSZ, previousHandler_);
}

}  // namespace testsupport
