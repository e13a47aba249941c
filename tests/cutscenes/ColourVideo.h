#pragma once
// A small video of known content for the video texture and player tests: 3 s at 25 frames/s,
// 320 x 180, MPEG-4 in AVI; each second a centre block and its surround in flat colours.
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

// Encodes the video at `path` (the muxer picks AVI from the name); false when it cannot.
bool writeColourVideo(const std::string& path);

}  // namespace playertest
