#pragma once
// Sound tests run OpenAL-soft with its wave writer: everything mixed goes into a WAV file that
// the tests read back once the sound manager (and so the device) is gone.
#include "support/WaveFile.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace audio {
class SoundManager;
}

namespace audiotest {

// Lets the sounds play for that long in real time, updating the manager every 10 ms.
void runSounds(audio::SoundManager& sounds, double seconds);

// The WAV file of this test process.
std::string waveFile();
// Folder for the test's generated .ogg files (added to the engine's resource groups by the tests).
std::string mediaDir();

// What the wave writer wrote (support/WaveFile.h).
using testsupport::readWave;
using testsupport::Wave;

// A sine tone (mono or stereo) of the given length written as Ogg Vorbis into mediaDir().
std::string makeTone(const std::string& fileName, float frequency, float seconds, int channels = 1,
                     float amplitude = 0.5f);

// The game's sound table (Data/System/GSData.Dat) naming only the given click entries and
// stingers, by index; every other name is empty and every gain 1.
void writeSoundTable(const std::string& path, const std::map<int, std::string>& entries,
                     const std::map<int, std::string>& stingers);

// makeTone's folder as an initialised resource group of that name, so sounds find their files.
void addMediaGroup(const std::string& group);

}  // namespace audiotest
