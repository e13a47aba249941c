#pragma once
// A small video of known content for the video texture and player tests: 3 s at 25 frames/s,
// 320 x 180, MPEG-4 in AVI; each second a centre block and its surround in flat colours; and,
// when asked for, a sound stream.
#include "support/GameHarness.h"

#include <string>

namespace playertest {

// Per second: the centre block's colour, then the surround's.
struct VideoSecond {
    testsupport::Rgb centre, surround;
};
extern const VideoSecond kColourVideoSeconds[3];
constexpr int kColourVideoWidth = 320;
constexpr int kColourVideoHeight = 180;

// What the video's sound stream holds.
enum class VideoSound {
    None,     // no sound stream
    Tone,     // a sine of kToneFrequency for the whole video, 16-bit PCM
    Damaged,  // an MPEG audio stream whose packets are noise
};
constexpr double kToneFrequency = 600.0;
constexpr float kToneAmplitude = 0.5f;
constexpr double kColourVideoLength = 3.0;  // seconds

// Encodes the video at `path` (the muxer picks AVI from the name); false when it cannot.
bool writeColourVideo(const std::string& path, VideoSound sound = VideoSound::None);

}  // namespace playertest
