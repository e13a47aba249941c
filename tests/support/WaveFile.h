#pragma once
// The WAV files that OpenAL's wave writer makes, read back for the sound tests, and the writer
// itself switched on for one test process.
#include <cstddef>
#include <string>
#include <vector>

namespace testsupport {

struct Wave {
    int channels = 0;
    int rate = 0;
    std::vector<std::vector<float>> samples;  // per channel, -1..1
    size_t frames() const { return samples.empty() ? 0 : samples[0].size(); }
    // Root mean square of one channel (or all, channel -1) between two times in seconds.
    float rms(double from, double to, int channel = -1) const;
    double seconds() const { return rate ? double(frames()) / rate : 0.0; }
    // Sign changes per second of channel 0 between two times, halved: a tone's frequency.
    double frequencyBetween(double from, double to) const;
    // The start of the first 10 ms window at or after `from` that is louder (or, for the second,
    // quieter) than the threshold; -1 when there is none. The writer's clock can lag the test's
    // under load, so the tests measure from what the file holds.
    double firstLouder(double from, float threshold) const;
    double firstQuieter(double from, float threshold) const;
};
// False when the file is missing or not a PCM/float WAV.
bool readWave(const std::string& path, Wave& wave);


// Routes every sound of this process into a WAV file. Made before the process first uses OpenAL
// (which reads its configuration once): CTest runs each test in a process of its own. Removes
// its files when it goes.
class WaveCapture {
public:
    WaveCapture();
    ~WaveCapture();
    WaveCapture(const WaveCapture&) = delete;
    WaveCapture& operator=(const WaveCapture&) = delete;
    const std::string& path() const { return wav_; }
    // Sample frames written so far (the writer appends as it mixes; 0 before it has started).
    size_t framesWritten() const;

private:
    std::string dir_, wav_;
};

}  // namespace testsupport
