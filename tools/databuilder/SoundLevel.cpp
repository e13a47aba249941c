/*
 * Writes mono samples as Ogg Vorbis at one RMS level while keeping decoded peaks under a ceiling.
 * writeLevelledOgg picks a single gain from the samples' RMS and peak, then encodes. It then
 * decodes the written file through decodedPeak to see the peak the game will actually get, and
 * re-encodes with less gain while that peak is too high, for at most eight tries.
 */
#include "SoundLevel.h"

#include "audio/OggVorbis.h"

#include <OgreDataStream.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>

namespace soundlevel {

namespace {

// Decibels to a linear factor: -1.5 dB gives about 0.841.
double fromDb(double db) { return std::pow(10.0, db / 20.0); }

// The highest absolute sample of the file as the game decodes it, 0..1; -1 when it cannot be read.
double decodedPeak(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty())
        return -1.0;
    Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(bytes.data(), bytes.size(), false, true));
    std::vector<char> pcm;
    int channels = 0;
    long rate = 0;
    if (!audio::decodeOggVorbis(stream, pcm, channels, rate))
        return -1.0;
    int peak = 0;
    // The PCM is read as little-endian 16-bit pairs; an odd trailing byte is ignored.
    for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
        const auto s = static_cast<int16_t>(static_cast<uint8_t>(pcm[i]) | static_cast<uint8_t>(pcm[i + 1]) << 8);
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    // Dividing by 32768 maps a sample of -32768 to exactly 1.0.
    return peak / 32768.0;
}

}  // namespace

bool writeLevelledOgg(const std::string& path, const std::vector<double>& samples, long rate, float quality,
                      double rmsDb)
{
    double sum = 0.0, peak = 0.0;
    for (double v : samples) {
        sum += v * v;
        peak = std::max(peak, std::fabs(v));
    }
    const double rms = samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
    const double ceiling = fromDb(kCeilingDb);
    // The smaller of the gain that meets the RMS target and the gain that puts the peak on the
    // ceiling. For example, with RMS 0.1 and peak 0.5, the target 0.133 gives 1.33 and the ceiling
    // gives 1.68, so the gain is 1.33. Empty or silent input gets gain 0.
    double gain = rms > 0.0 ? std::min(fromDb(rmsDb) / rms, ceiling / peak) : 0.0;
    std::vector<int16_t> pcm(samples.size());
    for (int attempt = 0; attempt < 8; ++attempt) {
        for (size_t i = 0; i < samples.size(); ++i)
            pcm[i] = static_cast<int16_t>(std::clamp(std::lround(samples[i] * gain * 32767.0), -32767L, 32767L));
        if (!audio::writeOggVorbis(path, pcm, 1, rate, quality))
            return false;
        const double decoded = decodedPeak(path);
        if (decoded < 0.0)
            return false;
        if (decoded <= ceiling)
            return true;
        // Scales by the overshoot with 2% extra margin: a decoded peak of 0.88 multiplies the gain
        // by about 0.937.
        gain *= ceiling / decoded * 0.98;
    }
    // If the peak is still over the ceiling after eight tries, the result is false, and the last
    // attempt stays on disk.
    return false;
}

}  // namespace soundlevel
