#pragma once
// The level every generated sound is written at: music and cues alike sit at one RMS level, so
// that no cue jumps out of the music around it, and no decoded sample comes near full scale.
#include <string>
#include <vector>

namespace soundlevel {

// RMS over a file's whole length, in dB below full scale. The game plays its sounds at full
// gain; OpenAL renders a centred mono source about 4.5 dB lower on each stereo channel, so this
// comes out near -22 dBFS.
constexpr double kRmsDb = -17.5;
// No decoded sample above this (half a decibel of margin under -1 dBFS).
constexpr double kCeilingDb = -1.5;

// Brings mono samples to rmsDb over their length, or as close below it as the ceiling lets
// their peaks go, and writes them as Ogg Vorbis. The encoder may overshoot the peaks it was
// given, so the written file is decoded and, when it peaks above the ceiling, written again
// quieter. False when encoding or writing fails.
bool writeLevelledOgg(const std::string& path, const std::vector<double>& samples, long rate, float quality,
                      double rmsDb = kRmsDb);

}  // namespace soundlevel
