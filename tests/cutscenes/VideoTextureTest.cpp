// The video texture on a video of known colours (needs an X display: run under Xvfb).
#include "CutsceneTestEngine.h"

#include "platform/DirectShowMovieTexture.h"

#include <Ogre.h>
#include <gtest/gtest.h>

namespace video_texture {

using playertest::CutsceneEngine;
using playertest::kColourVideoPath;
using playertest::kColourVideoSeconds;
using OgreUtils::DirectShowMovieTexture;
using testsupport::Rgb;

namespace {
// What the texture holds, read back from the graphics driver.
struct TextureContents {
    explicit TextureContents(DirectShowMovieTexture& movie)
    {
        Ogre::TexturePtr texture = movie.getMovieTexture();
        width = static_cast<int>(texture->getWidth());
        height = static_cast<int>(texture->getHeight());
        bgra.resize(static_cast<size_t>(width) * height * 4);
        texture->getBuffer()->blitToMemory(
            Ogre::PixelBox(width, height, 1, Ogre::PF_BYTE_BGRA, bgra.data()));
    }
    Rgb at(int x, int y) const
    {
        const uint8_t* p = &bgra[(static_cast<size_t>(y) * width + x) * 4];
        return Rgb{p[2], p[1], p[0]};
    }
    int alpha(int x, int y) const { return bgra[(static_cast<size_t>(y) * width + x) * 4 + 3]; }
    int width = 0, height = 0;
    std::vector<uint8_t> bgra;
};

// Largest per-channel difference allowed between a decoded pixel and the colour the video was
// written with.
constexpr int kCodecTolerance = 14;

// Advances in frame-sized steps up to `seconds` of playback.
void playTo(DirectShowMovieTexture& movie, double seconds)
{
    // The 1e-6 margin stops the loop when the clock lands a hair below the target. Each step is at
    // most 0.02 s and shrinks to the remainder, so going from 0.5 to 1.3 takes about 40 steps and
    // never overshoots. Stopping on hasEnded keeps a target past the video's end from looping.
    while (movie.getPlaybackTime() + 1e-6 < seconds && !movie.hasEnded())
        movie.advance(static_cast<float>(std::min(0.02, seconds - movie.getPlaybackTime())));
}
}  // namespace

// The texture exists from construction, under a fixed name, with no mipmaps and with dynamic
// usage. Loading keeps the size the caller asked for, while the video's own size is reported
// apart.
TEST(VideoTexture, KeepsItsSizeAndStartsBlack)
{
    CutsceneEngine engine;
    engine.writeColourVideo();
    DirectShowMovieTexture movie(64, 48);
    Ogre::TexturePtr texture = movie.getMovieTexture();
    EXPECT_EQ(texture->getName(), "DirectShowManualTexture");
    EXPECT_EQ(texture->getNumMipmaps(), 0u);
    // Masking checks that all the dynamic write-only discardable bits are set, whatever other
    // usage bits the texture carries.
    EXPECT_EQ(texture->getUsage() & Ogre::TU_DYNAMIC_WRITE_ONLY_DISCARDABLE, Ogre::TU_DYNAMIC_WRITE_ONLY_DISCARDABLE);
    movie.loadMovie(kColourVideoPath);
    EXPECT_EQ(texture->getWidth(), 64u);
    EXPECT_EQ(texture->getHeight(), 48u);
    EXPECT_EQ(movie.getVideoWidth(), playertest::kColourVideoWidth);
    EXPECT_EQ(movie.getVideoHeight(), playertest::kColourVideoHeight);
    EXPECT_TRUE(engine.logged("[DSHOW] Creating texture with dimensions 64x48."));
    EXPECT_TRUE(engine.logged("[DSHOW] Loading movie named '../../Video/Colours.avi'."));
    EXPECT_TRUE(engine.logged("[DSHOW] -> This movie has dimensions: 320x180."));

    // Before any play, every pixel of the texture is opaque black.
    const TextureContents black(movie);
    for (int y = 0; y < black.height; ++y)
        for (int x = 0; x < black.width; ++x) {
            ASSERT_EQ(black.at(x, y), (Rgb{0, 0, 0})) << x << "," << y;
            ASSERT_EQ(black.alpha(x, y), 255) << x << "," << y;
        }
}

TEST(VideoTexture, ShowsTheFramesDueAtThePlaybackClockAndReportsTheEnd)
{
    CutsceneEngine engine;
    engine.writeColourVideo();
    // An odd size: the picture is scaled and the rows have their own pitch.
    DirectShowMovieTexture movie(161, 91);
    movie.loadMovie(kColourVideoPath);
    movie.playMovie();
    // A first short advance, long before the end, returns false and already puts the first
    // second's colours on the scaled texture.
    EXPECT_FALSE(movie.advance(0.01f));
    const TextureContents first(movie);
    EXPECT_TRUE(first.at(80, 45).near(kColourVideoSeconds[0].centre, kCodecTolerance)) << first.at(80, 45);
    EXPECT_TRUE(first.at(5, 5).near(kColourVideoSeconds[0].surround, kCodecTolerance)) << first.at(5, 5);

    playTo(movie, 1.2);
    const TextureContents second(movie);
    EXPECT_TRUE(second.at(80, 45).near(kColourVideoSeconds[1].centre, kCodecTolerance)) << second.at(80, 45);
    EXPECT_TRUE(second.at(150, 85).near(kColourVideoSeconds[1].surround, kCodecTolerance)) << second.at(150, 85);

    playTo(movie, 2.95);
    EXPECT_FALSE(movie.hasEnded());
    const TextureContents third(movie);
    EXPECT_TRUE(third.at(80, 45).near(kColourVideoSeconds[2].centre, kCodecTolerance)) << third.at(80, 45);
    // At 2.95 s the last second still shows; a further 0.1 s passes the end, so advance returns
    // true and playback stops.
    EXPECT_TRUE(movie.advance(0.1f));
    EXPECT_TRUE(movie.hasEnded());
    EXPECT_FALSE(movie.isPlaying());
}

TEST(VideoTexture, PauseAndStopHoldTheClock)
{
    CutsceneEngine engine;
    engine.writeColourVideo();
    DirectShowMovieTexture movie(32, 32);
    // Without a movie the controls do nothing.
    movie.playMovie();
    // With no movie loaded, play is ignored, advance reports no end and the clock stays at zero.
    EXPECT_FALSE(movie.advance(1.0f));
    EXPECT_EQ(movie.getPlaybackTime(), 0.0);

    movie.loadMovie(kColourVideoPath);
    movie.playMovie();
    playTo(movie, 0.5);
    movie.pauseMovie();
    // While paused, a whole second of advance moves neither the clock nor the frame on the
    // texture.
    movie.advance(1.0f);
    EXPECT_NEAR(movie.getPlaybackTime(), 0.5, 1e-6);
    EXPECT_TRUE(TextureContents(movie).at(16, 16).near(kColourVideoSeconds[0].centre, kCodecTolerance));
    // Stopping holds the clock where it is rather than rewinding, so the next play resumes from
    // 0.5 s and reaches the second block by 1.3 s.
    movie.stopMovie();
    movie.advance(1.0f);
    EXPECT_NEAR(movie.getPlaybackTime(), 0.5, 1e-6);
    movie.playMovie();
    playTo(movie, 1.3);
    EXPECT_TRUE(TextureContents(movie).at(16, 16).near(kColourVideoSeconds[1].centre, kCodecTolerance));
}

TEST(VideoTexture, UnloadingTwiceAndReloadingAreHarmless)
{
    CutsceneEngine engine;
    engine.writeColourVideo();
    DirectShowMovieTexture movie(32, 32);
    // Unloading before anything was loaded must do nothing.
    movie.unloadMovie();
    movie.loadMovie(kColourVideoPath);
    movie.playMovie();
    playTo(movie, 1.5);
    movie.unloadMovie();
    movie.unloadMovie();
    EXPECT_FALSE(movie.isLoaded());
    EXPECT_FALSE(movie.advance(0.1f));
    // A second load starts again from the beginning, black.
    movie.loadMovie(kColourVideoPath);
    // Loading straight after a load replaces it: the clock restarts at zero and the texture stays
    // black until play and advance.
    movie.loadMovie(kColourVideoPath);
    EXPECT_EQ(movie.getPlaybackTime(), 0.0);
    EXPECT_EQ(TextureContents(movie).at(16, 16), (Rgb{0, 0, 0}));
    movie.playMovie();
    movie.advance(0.01f);
    EXPECT_TRUE(TextureContents(movie).at(16, 16).near(kColourVideoSeconds[0].centre, kCodecTolerance));
}

TEST(VideoTexture, FilesThatAreNoVideoRaiseDshowErrors)
{
    CutsceneEngine engine;
    testsupport::writeTextFile("../../Video/notes.avi", "not a video at all\n");
    const std::string longName = "../../Video/" + std::string(600, 'x') + ".avi";
    for (const std::string& path : {std::string("../../Video/missing.avi"), std::string("../../Video/notes.avi"),
                                    std::string("../../Video/"), longName}) {
        DirectShowMovieTexture movie(16, 16);
        try {
            movie.loadMovie(path);
            ADD_FAILURE() << path << " loaded";
        } catch (const OgreUtils::DirectShowError& e) {
            // rfind with position 0 returns 0 only when the message begins with the prefix, so
            // this checks that the message starts with [DSHOW].
            EXPECT_EQ(std::string(e.what()).rfind("[DSHOW]", 0), 0u) << e.what();
        }
        // What was built is released: the texture name is free for the next one.
        movie.unloadMovie();
        // After a failed load the controls behave as with no movie: advance reports no end.
        movie.playMovie();
        EXPECT_FALSE(movie.advance(0.1f));
    }
    EXPECT_FALSE(Ogre::TextureManager::getSingleton().resourceExists("DirectShowManualTexture", Ogre::RGN_DEFAULT));

    // Zero, negative and very large texture sizes are refused in the constructor, with the same
    // message prefix.
    for (auto [w, h] : {std::pair<int, int>{0, 10}, {10, -1}, {100000, 10}}) {
        try {
            DirectShowMovieTexture movie(w, h);
            ADD_FAILURE() << w << "x" << h << " made";
        } catch (const OgreUtils::DirectShowError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("[DSHOW]", 0), 0u) << e.what();
        }
    }
}

}  // namespace video_texture
