// A busy minute of Arcade as a player fights it (fire and the secondary weapon held on what shows),
// recorded through OpenAL's wave writer in float: many sounds at once never take the mix past full
// scale, and the mix is as loud as it was before the device's limiter was asked for.
#include "core/GamePlayData.h"
#include "play/GS_PlayOnly.h"
#include "support/GameHarness.h"
#include "support/PlayTestSupport.h"
#include "support/SightPlayer.h"
#include "support/WaveFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <thread>

namespace {

constexpr int kWaveRate = 44100;
constexpr float kFrame = 1.0f / 30.0f;
// The minute's RMS before the limiter was asked for, with the same player (two plays: -18.0 and
// -17.4 dBFS; -17.1 with the limiter switched off, whose peaks reached +9.3 dBFS).
constexpr double kTodaysRmsDb = -18.0;
constexpr float kCeiling = 1.0f + 1e-6f;

}  // namespace

TEST(PlayMix, ABusyMinuteOfArcadeNeverGoesPastFullScaleAndKeepsItsLevel)
{
    testsupport::WaveCapture capture;
    auto harness = std::make_unique<testsupport::GameHarness>(testsupport::sightPlayWindow(kFrame));
    testsupport::GameHarness& game = *harness;
    GS_PlayOnly* play = testsupport::startFreePlay(game);
    ASSERT_NE(play, nullptr);
    ASSERT_GT(capture.framesWritten(), 0u) << "no wave output: OpenAL was set up earlier in this process";
    testsupport::SightPlayer player(game, play, kFrame, 12.0f, 20.0f);
    // Frames no faster than the game's clock, so that sounds overlap as they do for a player.
    const size_t from = capture.framesWritten();
    const size_t to = from + 60 * kWaveRate;
    while (capture.framesWritten() < to && play->playData->playPhase == PLAYPHASE_PLAYING) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<float>(kFrame);
        player.decide();
        ASSERT_TRUE(game.frame());
        std::this_thread::sleep_until(end);
    }
    player.letGo();
    const size_t played = capture.framesWritten() - from;
    harness.reset();  // closes the wave file

    testsupport::Wave wave;
    ASSERT_TRUE(testsupport::readWave(capture.path(), wave));
    ASSERT_EQ(wave.rate, kWaveRate);
    const size_t end = std::min(wave.frames(), from + played);
    // The device's limiter holds the mix at full scale itself: a float output's ceiling is 1.0,
    // which its arithmetic may round a step past. Without it the mix goes far beyond.
    size_t beyond = 0, atCeiling = 0;
    float peak = 0.0f;
    for (const auto& channel : wave.samples)
        for (size_t i = from; i < end; ++i) {
            const float a = std::fabs(channel[i]);
            peak = std::max(peak, a);
            beyond += a > kCeiling ? 1 : 0;
            atCeiling += a >= 1.0f ? 1 : 0;
        }
    const double rmsDb = 20.0 * std::log10(std::max(wave.rms(double(from) / kWaveRate, double(end) / kWaveRate), 1e-9f));
    std::cout << "[ MEASURED ] " << double(end - from) / kWaveRate << " s of Arcade: RMS " << rmsDb << " dBFS, peak "
              << 20.0 * std::log10(std::max(peak, 1e-9f)) << " dBFS, " << atCeiling << " samples at full scale, "
              << beyond << " beyond it\n";
    EXPECT_GE(end - from, static_cast<size_t>(50 * kWaveRate)) << "the play lasted most of a minute";
    EXPECT_EQ(beyond, 0u);
    EXPECT_NEAR(rmsDb, kTodaysRmsDb, 2.0);
}
