/*
 * Reads 16- and 32-bit WAV files into per-channel float samples and measures them, and points
 * OpenAL Soft's wave writer at a file for one test process. readWave fills a Wave. Its rms over a
 * time span drives the 10 ms scans of firstLouder and firstQuieter, while frequencyBetween counts
 * sign changes on channel 0. WaveCapture writes a configuration file and sets the environment in
 * its constructor. framesWritten then follows the output file as it grows.
 */
#include "support/WaveFile.h"

#include "core/BinaryIO.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testsupport {

float Wave::rms(double from, double to, int channel) const
{
    // Times become frame indices by multiplying by the rate and truncating, with a negative time
    // clamped to 0 and the end clamped to frames(). At 44100 Hz, 1.0 to 1.01 s covers about 441
    // frames.
    const size_t a = static_cast<size_t>(std::max(0.0, from) * rate);
    const size_t b = std::min(frames(), static_cast<size_t>(std::max(0.0, to) * rate));
    double sum = 0;
    // `n` counts samples over every channel taken, so with channel -1 the mean is over all
    // channels together. An empty span gives 0.
    size_t n = 0;
    for (int c = 0; c < channels; ++c) {
        if (channel >= 0 && c != channel)
            continue;
        for (size_t i = a; i < b; ++i, ++n)
            sum += double(samples[c][i]) * samples[c][i];
    }
    return n ? static_cast<float>(std::sqrt(sum / n)) : 0.0f;
}

double Wave::firstLouder(double from, float threshold) const
{
    // Each window must end by seconds(). A `from` past the end, or a file shorter than 10 ms,
    // yields -1.
    for (double t = std::max(0.0, from); t + 0.01 <= seconds(); t += 0.01)
        if (rms(t, t + 0.01) > threshold)
            return t;
    return -1.0;
}

double Wave::firstQuieter(double from, float threshold) const
{
    for (double t = std::max(0.0, from); t + 0.01 <= seconds(); t += 0.01)
        if (rms(t, t + 0.01) < threshold)
            return t;
    return -1.0;
}

double Wave::frequencyBetween(double from, double to) const
{
    const auto& s = samples[0];
    const size_t a = static_cast<size_t>(from * rate), b = std::min(s.size(), size_t(to * rate));
    int crossings = 0;
    for (size_t i = a + 1; i < b; ++i)
        if ((s[i - 1] < 0.0f) != (s[i] < 0.0f))
            ++crossings;
    // A cycle has two sign changes: a 440 Hz tone over 0.5 s gives 440 crossings, and 440 / 2 /
    // 0.5 = 440.
    return crossings / 2.0 / (to - from);
}

bool readWave(const std::string& path, Wave& wave)
{
    BinaryReader in;
    if (!in.open(path))
        return false;
    char riff[4], wavId[4];
    uint32_t size = 0;
    if (!in.readBytes(riff, 4) || !in.readU32(size) || !in.readBytes(wavId, 4) ||
        std::string(riff, 4) != "RIFF" || std::string(wavId, 4) != "WAVE")
        return false;
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    // Chunks follow one another as a 4-byte id and a little-endian size. Only "fmt " and "data"
    // are decoded; every other chunk is read past.
    while (in.ok() && !in.atEnd()) {
        char id[4];
        uint32_t chunk = 0;
        if (!in.readBytes(id, 4) || !in.readU32(chunk))
            return false;
        const std::string name(id, 4);
        if (name == "fmt ") {
            std::vector<uint8_t> fmt(chunk);
            // At least 16 bytes are needed for the little-endian fields read below: format at 0,
            // channels at 2, rate at 4 and bits per sample at 14.
            if (!in.readBytes(fmt.data(), chunk) || chunk < 16)
                return false;
            format = uint16_t(fmt[0] | fmt[1] << 8);
            channels = uint16_t(fmt[2] | fmt[3] << 8);
            rate = uint32_t(fmt[4] | fmt[5] << 8 | fmt[6] << 16 | uint32_t(fmt[7]) << 24);
            bits = uint16_t(fmt[14] | fmt[15] << 8);
            if (format == 0xFFFE && chunk >= 26)
                format = uint16_t(fmt[24] | fmt[25] << 8);  // the sub-format of an extensible header
        } else if (name == "data") {
            // A data chunk met before any fmt chunk is rejected, because channels is still 0.
            if (channels == 0 || (bits != 16 && bits != 32))
                return false;
            // The writer may leave the size open while it runs: take what is there.
            const size_t available = in.size() - in.position();
            const size_t bytes = std::min<size_t>(chunk, available);
            std::vector<uint8_t> data(bytes);
            if (!in.readBytes(data.data(), bytes))
                return false;
            const size_t sampleBytes = bits / 8;
            // A trailing partial frame is dropped: 16-bit stereo takes 4 bytes a frame, so 10
            // bytes give 2 frames.
            const size_t frames = bytes / (sampleBytes * channels);
            wave.channels = channels;
            wave.rate = static_cast<int>(rate);
            wave.samples.assign(channels, std::vector<float>(frames));
            for (size_t f = 0; f < frames; ++f)
                for (size_t c = 0; c < channels; ++c) {
                    // Frames are interleaved, so channel c of frame f starts at (f * channels + c)
                    // sample widths.
                    const uint8_t* p = &data[(f * channels + c) * sampleBytes];
                    float v = 0;
                    if (bits == 16) {
                        // 16-bit values are divided by 32768, so -32768 maps to exactly -1.0.
                        // Format 3 copies the 32 bits as a float, and other 32-bit data is divided
                        // by 2^31.
                        v = int16_t(p[0] | p[1] << 8) / 32768.0f;
                    } else if (format == 3) {
                        uint32_t u = uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
                        std::memcpy(&v, &u, 4);
                    } else {
                        v = int32_t(uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24)) / 2147483648.0f;
                    }
                    wave.samples[c][f] = v;
                }
            // The first data chunk ends the read; anything after it is ignored.
            return true;
        } else {
            std::vector<uint8_t> skip(chunk);
            if (!in.readBytes(skip.data(), chunk))
                return false;
        }
    }
    // Reached when the file ends before any data chunk.
    return false;
}

namespace {
// The writer's header (RIFF, an extensible fmt chunk, the data chunk's head) and its frames:
// 32-bit float stereo, as WaveCapture asks.
constexpr size_t kWaveHeaderBytes = 68;
constexpr size_t kWaveFrameBytes = 8;
}  // namespace

WaveCapture::WaveCapture()
{
    // The process id and a per-process counter give each capture a folder of its own, both across
    // test processes and within one.
    static int made = 0;
    dir_ = (fs::temp_directory_path() /
            ("vantorel_wave_" + std::to_string(::getpid()) + "_" + std::to_string(made++)))
               .string();
    fs::create_directories(dir_);
    wav_ = dir_ + "/out.wav";
    const std::string conf = dir_ + "/alsoft.conf";
    std::ofstream out(conf);
    // The wave driver writes 44100 Hz stereo float32 with HRTF off to out.wav in the capture's
    // folder.
    out << "[general]\ndrivers = wave\nfrequency = 44100\nchannels = stereo\nsample-type = float32\n"
        << "hrtf = false\n[wave]\nfile = " << wav_ << "\n";
    // Closed so the file is complete on disk before ALSOFT_CONF points at it. ALSOFT_DRIVERS is
    // then cleared so a driver list in the environment does not override the file's.
    out.close();
    ::setenv("ALSOFT_CONF", conf.c_str(), 1);
    ::unsetenv("ALSOFT_DRIVERS");
}

WaveCapture::~WaveCapture()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

size_t WaveCapture::framesWritten() const
{
    std::error_code ec;
    const auto size = fs::file_size(wav_, ec);
    // A missing file, or one whose header is not yet complete, counts as no frames.
    if (ec || size < kWaveHeaderBytes)
        return 0;
    // A file of 68 + 8 × 44100 bytes gives 44100 frames: one second at the configured rate.
    return (static_cast<size_t>(size) - kWaveHeaderBytes) / kWaveFrameBytes;
}

}  // namespace testsupport
