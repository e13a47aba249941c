/*
 * Tests the binary reader and writer and atomic file saving. A string is stored as a 32-bit
 * little-endian count, then one 32-bit word per character. A failed read fails the reader for
 * good. open accepts regular files and links to them. writeFileAtomically replaces a file through
 * a ".tmp" temporary, deletes temporaries whose writer holds no flock, and keeps working when two
 * processes save together. Each filesystem test works in its own pid-named temporary folder and
 * deletes it at the end.
 */
#include "core/BinaryIO.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Reads the whole file as raw bytes, giving an empty string if it cannot be opened.
std::string testFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Encodes a string with the real writer so tests can compare its exact bytes.
std::vector<uint8_t> bytesOf(const std::string& s)
{
    BinaryWriter w;
    writeBinString(w, s);
    return w.bytes();
}
}  // namespace

TEST(BinString, ByteLayout)
{
    // Count 3, then each character as a four-byte little-endian word, so 'a' becomes 61 00 00 00.
    EXPECT_EQ(bytesOf("abc"), (std::vector<uint8_t>{3, 0, 0, 0, 0x61, 0, 0, 0, 0x62, 0, 0, 0, 0x63, 0, 0, 0}));
    // 0xE9 is a negative char, so its word is sign-extended to E9 FF FF FF.
    EXPECT_EQ(bytesOf("\xE9"), (std::vector<uint8_t>{1, 0, 0, 0, 0xE9, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(bytesOf(""), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(BinString, RoundTripsEveryByteAndKeepsOnlyTheLowByte)
{
    std::string all;
    // Starting at 1 covers every nonzero byte value once, 255 characters in all.
    for (int c = 1; c < 256; ++c)
        all.push_back(static_cast<char>(c));
    BinaryReader r(bytesOf(all));
    EXPECT_EQ(readBinString(r), all);
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.atEnd());

    // A word whose upper bytes are not the sign extension still reads as its low byte.
    BinaryReader odd(std::vector<uint8_t>{1, 0, 0, 0, 0x41, 0x12, 0x34, 0x56});
    EXPECT_EQ(readBinString(odd), "A");
}

TEST(BinString, BadCountsReadAsEmptyAndFailTheReader)
{
    const std::vector<std::vector<uint8_t>> bad = {
        {},                                  // no count at all
        {1, 0},                              // half a count
        {5, 0, 0, 0, 0x61, 0, 0, 0},         // ends inside the string
        {0xFF, 0xFF, 0xFF, 0xFF, 0x61, 0, 0, 0},  // a huge count, never allocated
    };
    for (const auto& bytes : bad) {
        BinaryReader r(bytes);
        EXPECT_EQ(readBinString(r), "");
        EXPECT_FALSE(r.ok());
        // The failure sticks: later reads fail and leave their outputs alone.
        uint32_t v = 77;
        EXPECT_FALSE(r.readU32(v));
        EXPECT_EQ(v, 77u);
    }
}

TEST(BinaryReader, ReadsLittleEndianValuesAndCapsCounts)
{
    BinaryWriter w;
    // The writer lays these out as 4 + 4 + 4 + 1 + 4 = 17 bytes in order.
    w.writeU32(0x01020304u);
    w.writeI32(-2);
    w.writeF32(1.5f);
    w.writeU8(7);
    w.writeU32(11);
    BinaryReader r(w.bytes());
    uint32_t u = 0;
    int32_t i = 0;
    float f = 0;
    uint8_t b = 0;
    uint32_t n = 0;
    EXPECT_TRUE(r.readU32(u) && r.readI32(i) && r.readF32(f) && r.readU8(b));
    EXPECT_EQ(u, 0x01020304u);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(b, 7);
    // The stored count is 11 and the limit is 10, so readCount fails, leaves n at 0 and fails the
    // reader.
    EXPECT_FALSE(r.readCount(n, 10));
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(r.ok());
}

TEST(BinaryReader, OpensOnlyRegularFilesAndNeverWaitsOnAPipe)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("vt_reader_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "file.bin").string();
    { std::ofstream(file, std::ios::binary) << "abcd"; }
    fs::create_symlink(file, dir / "link.bin");
    fs::create_directory(dir / "folder.bin");
    // A named pipe has no writer here, so a blocking open for reading would hang the test.
    ASSERT_EQ(::mkfifo((dir / "pipe.bin").c_str(), 0600), 0);

    struct Case {
        const char* name;
        bool opens;
    };
    for (const Case c : {Case{"file.bin", true}, Case{"link.bin", true}, Case{"missing.bin", false},
                         Case{"folder.bin", false}, Case{"pipe.bin", false}}) {
        SCOPED_TRACE(c.name);
        BinaryReader r;
        EXPECT_EQ(r.open((dir / c.name).string()), c.opens);
        EXPECT_EQ(r.ok(), c.opens);
        uint32_t v = 0;
        EXPECT_EQ(r.readU32(v), c.opens);
        // The bytes "abcd" read little-endian give 0x64636261. A failed read leaves v at 0.
        EXPECT_EQ(v, c.opens ? 0x64636261u : 0u);
    }
    fs::remove_all(dir);
}

TEST(AtomicWrite, ReplacesWholeFileOrLeavesTheOldOne)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("vt_atomic_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "file.bin").string();

    ASSERT_TRUE(writeFileAtomically(path, std::string("first version")));
    ASSERT_TRUE(writeFileAtomically(path, std::string("second")));
    BinaryReader r;
    ASSERT_TRUE(r.open(path));
    // Size 6 is the length of "second", so no tail of the longer first version is left.
    EXPECT_EQ(r.size(), 6u);

    // A folder that cannot take the temporary file: the write fails and the old file stays.
    fs::create_directories(dir / "blocked.bin.tmp");
    const std::string blocked = (dir / "blocked.bin").string();
    { std::ofstream(blocked) << "keep me"; }
    EXPECT_FALSE(writeFileAtomically(blocked, std::string("lost?")));
    std::ifstream in(blocked);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "keep me");
    fs::remove_all(dir);
}

// A temporary that a save is still writing (its writer holds the lock on it) stays; one whose
// writer is gone goes with the next save.
TEST(AtomicWrite, OnlyTemporariesWhoseWriterIsGoneAreRemoved)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("vt_stale_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "file.bin").string();
    const std::string live = path + ".tmp.live01", stale = path + ".tmp.stale1";
    { std::ofstream(live) << "half"; }
    { std::ofstream(stale) << "half"; }
    // The exclusive flock on the live temporary marks its writer as still at work.
    const int writer = ::open(live.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);

    EXPECT_TRUE(writeFileAtomically(path, std::string("whole")));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_FALSE(fs::exists(stale));

    ::close(writer);  // the writer ends
    EXPECT_TRUE(writeFileAtomically(path, std::string("again")));
    EXPECT_FALSE(fs::exists(live));
    // After the second save, only file.bin is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}

// Two processes save one file over and over at the same time: no save fails, and whoever reads
// the file meanwhile finds one of the two versions whole.
TEST(AtomicWrite, TwoProcessesSavingOneFileAtOnceNeverFail)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("vt_race_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "file.bin").string();
    // The two versions differ in both length and content, so a mixed or cut-short file matches
    // neither.
    const std::string versions[2] = {std::string(64 * 1024, 'a'), std::string(48 * 1024, 'b')};
    constexpr int kSaves = 300;

    pid_t writers[2];
    for (int i = 0; i < 2; ++i) {
        writers[i] = fork();
        if (writers[i] == 0) {
            int failures = 0;
            for (int n = 0; n < kSaves; ++n)
                failures += writeFileAtomically(path, versions[i]) ? 0 : 1;
            // An exit status holds only 0 to 255, so the failure count is capped there. _exit ends
            // the child without running the parent's test teardown.
            _exit(failures > 255 ? 255 : failures);
        }
        ASSERT_GT(writers[i], 0);
    }
    int torn = 0;
    int failures[2] = {-1, -1};
    // The parent keeps reading the file while either child runs, and each read has to equal one
    // version whole.
    for (bool running = true; running;) {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            const std::string seen((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            torn += (seen == versions[0] || seen == versions[1]) ? 0 : 1;
        }
        running = false;
        for (int i = 0; i < 2; ++i) {
            int status = 0;
            if (failures[i] < 0 && ::waitpid(writers[i], &status, WNOHANG) == writers[i])
                failures[i] = WIFEXITED(status) ? WEXITSTATUS(status) : 1000;
            running = running || failures[i] < 0;
        }
    }
    EXPECT_EQ(failures[0], 0);
    EXPECT_EQ(failures[1], 0);
    const std::string last = testFileText(path);
    EXPECT_TRUE(last == versions[0] || last == versions[1]);
    // Exactly one entry means no temporary was left behind by either process.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "a temporary was left";
    EXPECT_EQ(torn, 0);
    fs::remove_all(dir);
}
