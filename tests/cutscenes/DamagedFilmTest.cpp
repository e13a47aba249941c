// The briefing film with bits flipped: it plays to its end, the decoder's complaints go to the
// engine's log, and the terminal hears one line naming the file (needs an X display: run under
// Xvfb).
#include "CutsceneTestEngine.h"

#include "platform/DirectShowMovieTexture.h"
#include "support/StderrCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace damaged_film {

using OgreUtils::DirectShowMovieTexture;
using playertest::CutsceneEngine;
using testsupport::occurrences;

namespace {

// A copy of the game's briefing film with `bits` bits flipped past its first 4 KiB (the file's
// header and track list stay whole), at places drawn from a fixed sequence.
std::string damagedBriefing(const std::string& name, int bits)
{
    std::string bytes = testsupport::readTextFile(testsupport::gameTreeDir() + "/Video/Briefing.mkv");
    EXPECT_GT(bytes.size(), 100000u);
    uint64_t state = 73;
    for (int i = 0; i < bits && bytes.size() > 4096; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const size_t at = 4096 + (state >> 24) % (bytes.size() - 4096);
        bytes[at] = static_cast<char>(bytes[at] ^ (1 << ((state >> 8) % 8)));
    }
    const std::string path = "../../Video/" + name;
    testsupport::writeTextFile(path, bytes);
    return path;
}

struct Played {
    bool ended = false;
    int64_t framesDecoded = 0;
    std::string terminal;
};

// Loads the film and plays it to its end (the clock moved on by hand, no sound device).
Played playFilm(const std::string& path)
{
    Played played;
    testsupport::StderrCapture terminal;
    {
        DirectShowMovieTexture movie(96, 54);
        movie.loadMovie(path);
        movie.playMovie();
        for (int step = 0; step < 5000 && !played.ended; ++step)
            played.ended = movie.advance(0.04f);
        played.framesDecoded = movie.getFramesDecoded();
    }
    played.terminal = terminal.finish();
    return played;
}

}  // namespace

TEST(DamagedFilm, DecoderLinesGoToTheLogAndTheTerminalHearsOneLine)
{
    CutsceneEngine engine;
    const Played good = playFilm("../../Video/Briefing.mkv");
    EXPECT_TRUE(good.ended);
    EXPECT_EQ(good.terminal, "");
    EXPECT_EQ(engine.countLogged("[FFmpeg]"), 0) << engine.linesLogged("[FFmpeg]");

    const std::string path = damagedBriefing("Damaged.mkv", 300);
    const Played damaged = playFilm(path);
    EXPECT_TRUE(damaged.ended);
    EXPECT_GT(damaged.framesDecoded, good.framesDecoded / 2) << "the film plays on, garbled";
    EXPECT_GT(engine.countLogged("[FFmpeg]"), 10) << "the decoder's own lines, in the engine's log";
    EXPECT_EQ(occurrences(damaged.terminal, "\n"), 1u) << damaged.terminal;
    EXPECT_EQ(occurrences(damaged.terminal, path), 1u) << damaged.terminal;
    EXPECT_EQ(engine.countLogged("Film damaged"), 1);

    // The next showing of a damaged film is told again, once.
    const Played again = playFilm(damagedBriefing("Other.mkv", 300));
    EXPECT_EQ(occurrences(again.terminal, "\n"), 1u) << again.terminal;
    EXPECT_EQ(occurrences(again.terminal, "../../Video/Other.mkv"), 1u) << again.terminal;
}

}  // namespace damaged_film
