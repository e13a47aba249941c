// The video texture's sound: a video whose sound is a tone of known pitch, played through the
// sound layer into OpenAL's wave writer and read back (run under Xvfb).
#include "CutsceneTestEngine.h"

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "platform/DirectShowMovieTexture.h"
#include "support/ProcessRunner.h"
#include "support/WaveFile.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

namespace movie_sound {

using OgreUtils::DirectShowMovieTexture;
using playertest::CutsceneEngine;
using playertest::kColourVideoSeconds;
using playertest::VideoSound;
using testsupport::Rgb;
using testsupport::Wave;
using testsupport::WaveCapture;

namespace {

constexpr int kCodecTolerance = 14;
// A 10 ms window of the tone is far above this, silence far below.
constexpr float kLoud = 0.05f;
constexpr float kQuiet = 0.01f;

// The colour at the texture's centre, read back from the graphics driver.
Rgb centreColour(DirectShowMovieTexture& movie)
{
    Ogre::TexturePtr texture = movie.getMovieTexture();
    const int w = static_cast<int>(texture->getWidth()), h = static_cast<int>(texture->getHeight());
    std::vector<uint8_t> bgra(static_cast<size_t>(w) * h * 4);
    texture->getBuffer()->blitToMemory(Ogre::PixelBox(w, h, 1, Ogre::PF_BYTE_BGRA, bgra.data()));
    const uint8_t* p = &bgra[(static_cast<size_t>(h / 2) * w + w / 2) * 4];
    return Rgb{p[2], p[1], p[0]};
}

// Lets the device play on: the movie and the sounds advance every few milliseconds until `done`
// holds. The limit only stops a hang; what the test asserts comes from the records. The frame
// time handed to the movie is far less than the time slept: a picture that went by it instead of
// by its sound would fall behind at once.
bool playUntil(DirectShowMovieTexture& movie, audio::SoundManager& sounds, const std::function<bool()>& done)
{
    for (int i = 0; i < 6000; ++i) {
        if (done())
            return true;
        movie.advance(0.002f);
        sounds.update(0.002f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

std::string writeVideo(const std::string& name, VideoSound sound)
{
    const std::string path = "../../Video/" + name;
    EXPECT_TRUE(playertest::writeColourVideo(path, sound)) << path;
    return path;
}

// One stretch of the tone in the wave file.
struct Stretch {
    double on = -1, off = -1;
    double length() const { return off - on; }
};

Stretch nextStretch(const Wave& wave, double from)
{
    Stretch s;
    s.on = wave.firstLouder(from, kLoud);
    if (s.on >= 0)
        s.off = wave.firstQuieter(s.on, kQuiet);
    if (s.on >= 0 && s.off < 0)
        s.off = wave.seconds();
    return s;
}

}  // namespace

TEST(MovieSound, TheToneKeepsStepWithThePictureThroughAPause)
{
    WaveCapture capture;
    CutsceneEngine engine;
    const std::string path = writeVideo("Tone.avi", VideoSound::Tone);
    auto sounds = std::make_unique<audio::SoundManager>("", 100);
    ASSERT_TRUE(sounds->hasDevice());
    ASSERT_TRUE(testsupport::waitUntil([&] { return capture.framesWritten() > 0; }, 60.0, 5))
        << "no wave output: OpenAL was set up earlier in this process (CTest runs each test alone)";
    auto movie = std::make_unique<DirectShowMovieTexture>(64, 36, sounds.get());
    movie->loadMovie(path);
    ASSERT_NE(movie->getSound(), nullptr);
    const double frame = movie->getFrameDuration();
    ASSERT_NEAR(frame, 0.04, 1e-9);

    // At points along the film: the picture shown and the sound's position then. The sound plays
    // on through a stall of the machine, and the picture, left behind, drops frames up to its next
    // key frame: a point is looked at once the picture has caught up again (a few frames handed at
    // once, the sound playing on between them until then).
    struct Look {
        double soundTime;
        int64_t index;
        Rgb colour;
    };
    std::vector<Look> looks;
    auto lookAt = [&](double soundTime) {
        if (!playUntil(*movie, *sounds, [&] { return movie->getSoundTime() >= soundTime; }))
            return false;
        playUntil(*movie, *sounds, [&] {
            for (int i = 0; i < 5; ++i)
                movie->advance(0.0f);
            const auto& last = movie->getShownFrames().back();
            return std::fabs(static_cast<double>(last.index) * frame - last.soundTime) <= frame;
        });
        // The last picture, and the sound's position when it was put on the texture.
        const auto& last = movie->getShownFrames().back();
        looks.push_back({last.soundTime, last.index, centreColour(*movie)});
        return true;
    };
    movie->playMovie();
    for (double at : {0.3, 0.6, 0.9, 1.2})
        ASSERT_TRUE(lookAt(at));

    // Paused: neither the picture nor the sound moves while the device plays on for half a
    // second of its output.
    movie->pauseMovie();
    const double pausedAt = movie->getSoundTime();
    const double clockAtPause = movie->getPlaybackTime();
    const size_t framesAtPause = movie->getShownFrames().size();
    const size_t written = capture.framesWritten();
    ASSERT_TRUE(playUntil(*movie, *sounds, [&] { return capture.framesWritten() > written + 22050; }));
    EXPECT_EQ(movie->getSoundTime(), pausedAt);
    EXPECT_EQ(movie->getPlaybackTime(), clockAtPause);
    EXPECT_EQ(movie->getShownFrames().size(), framesAtPause);

    // Resumed: on to the end, which comes once the whole tone has played.
    movie->playMovie();
    for (double at : {1.5, 1.8, 2.1, 2.4, 2.7})
        ASSERT_TRUE(lookAt(at));
    ASSERT_TRUE(playUntil(*movie, *sounds, [&] { return movie->hasEnded(); }));
    EXPECT_NEAR(movie->getSoundTime(), playertest::kColourVideoLength, 0.001);
    // Its last quarter second of output, in silence.
    const size_t atEnd = capture.framesWritten();
    ASSERT_TRUE(playUntil(*movie, *sounds, [&] { return capture.framesWritten() > atEnd + 11025; }));

    // At each point the picture is the frame due at the sound's position, within one frame, and
    // shows that second's colours.
    double worstAtPoints = 0.0;
    for (const Look& look : looks) {
        const double apart = std::fabs(static_cast<double>(look.index) * frame - look.soundTime);
        worstAtPoints = std::max(worstAtPoints, apart);
        EXPECT_LE(apart, frame) << "at " << look.soundTime << " s: frame " << look.index;
        const auto& expected = kColourVideoSeconds[static_cast<int>(look.soundTime)];
        EXPECT_TRUE(look.colour.near(expected.centre, kCodecTolerance)) << "at " << look.soundTime << " s: " << look.colour;
    }
    // No picture was ever shown before its sound: the sound leads.
    const auto& shown = movie->getShownFrames();
    ASSERT_GE(shown.size(), 40u) << "most of the 75 frames are shown";
    double worst = 0.0;
    for (const auto& f : shown) {
        ASSERT_GE(f.soundTime, 0.0);
        EXPECT_LE(static_cast<double>(f.index) * frame, f.soundTime + 1e-9) << "frame " << f.index;
        worst = std::max(worst, f.soundTime - static_cast<double>(f.index) * frame);
    }
    std::cout << "[ MEASURED ] picture behind its sound: at most " << worstAtPoints * 1000.0 << " ms at "
              << looks.size() << " points, " << worst * 1000.0 << " ms over the " << shown.size()
              << " frames shown\n";
    EXPECT_EQ(shown.back().index, 74);

    movie.reset();
    EXPECT_EQ(sounds->sourcesInUse(), 0) << "the movie's source went back to the pool";
    sounds.reset();  // closes the wave file

    Wave wave;
    ASSERT_TRUE(testsupport::readWave(capture.path(), wave));
    // Two stretches of the tone: up to the pause, and from the resume to the end; then silence.
    const Stretch before = nextStretch(wave, 0.0);
    ASSERT_GE(before.on, 0.0) << "the tone is heard";
    const Stretch after = nextStretch(wave, before.off);
    ASSERT_GE(after.on, 0.0) << "the tone resumes";
    EXPECT_GT(after.on - before.off, 0.4) << "silent while paused";
    EXPECT_NEAR(before.length(), pausedAt, 0.03);
    EXPECT_NEAR(after.length(), playertest::kColourVideoLength - pausedAt, 0.03);
    EXPECT_LT(wave.firstLouder(after.off, kLoud), 0.0) << "nothing after the end";
    for (const Stretch& s : {before, after})
        EXPECT_NEAR(wave.frequencyBetween(s.on + 0.05, s.off - 0.05), playertest::kToneFrequency, 6.0);
}

// A sound that cannot play leaves the picture as it plays without one.
TEST(MovieSound, WithoutAPlayableSoundThePicturePlaysAlone)
{
    struct Case {
        const char* name;
        VideoSound sound;
        const char* device;  // "" the default (the wave writer); another name opens no device
        int logLines;        // of the sound that cannot be played
    };
    const Case cases[] = {
        {"NoSound.avi", VideoSound::None, "", 0},
        {"Damaged.avi", VideoSound::Damaged, "", 1},
        {"NoDevice.avi", VideoSound::Tone, "no such device", 0},
    };
    WaveCapture capture;
    CutsceneEngine engine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int loggedBefore = engine.countLogged("[DSHOW] The movie's sound cannot be played");
        const std::string path = writeVideo(c.name, c.sound);
        auto sounds = std::make_unique<audio::SoundManager>(c.device, 100);
        ASSERT_EQ(sounds->hasDevice(), std::string(c.device).empty());
        {
            DirectShowMovieTexture movie(64, 36, sounds.get());
            movie.loadMovie(path);
            movie.playMovie();
            // On the frame clock alone, as before: 1.2 s in, the second second shows.
            while (movie.getPlaybackTime() < 1.2) {
                movie.advance(0.02f);
                sounds->update(0.02f);
            }
            EXPECT_EQ(movie.getSound(), nullptr);
            EXPECT_TRUE(centreColour(movie).near(kColourVideoSeconds[1].centre, kCodecTolerance));
            for (int i = 0; i < 200 && !movie.hasEnded(); ++i)
                movie.advance(0.02f);
            EXPECT_TRUE(movie.hasEnded());
            EXPECT_EQ(movie.getShownFrames().back().index, 74);
            EXPECT_LT(movie.getShownFrames().back().soundTime, 0.0);
        }
        EXPECT_EQ(engine.countLogged("[DSHOW] The movie's sound cannot be played") - loggedBefore, c.logLines);
        EXPECT_EQ(sounds->sourcesInUse(), 0);
        // The writer mixes on its own clock, and the film ran on the frame clock alone: on a quick
        // machine the device could close before the writer wrote its first block.
        if (std::string(c.device).empty()) {
            EXPECT_TRUE(testsupport::waitUntil([&] { return capture.framesWritten() > 0; }, 60.0, 5))
                << "the wave writer wrote nothing";
        }
        sounds.reset();
        if (std::string(c.device).empty()) {
            Wave wave;
            ASSERT_TRUE(testsupport::readWave(capture.path(), wave));
            EXPECT_GT(wave.seconds(), 0.0);
            EXPECT_LT(wave.firstLouder(0.0, kQuiet), 0.0) << "silent";
        }
    }
}

}  // namespace movie_sound
