/*
 * Gives the sound tests a private scratch folder and points OpenAL-soft's wave writer into it
 * before any test runs. It also offers helpers that drive a sound manager in real time, write sine
 * tones as Ogg Vorbis, write the game's sound table and register the media folder as a resource
 * group. The folder and its contents are removed when the process ends.
 */
#include "AudioTestSupport.h"

#include "audio/OggVorbis.h"
#include "audio/SoundManager.h"
#include "core/BinaryIO.h"
#include "core/GlobalSounds.h"

#include <OgreResourceGroupManager.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace audiotest {

namespace {

const fs::path& baseDir()
{
    // Built once, on first call; the process id in the name keeps test processes running side by
    // side from sharing a folder or a WAV file.
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("vantorel_audio_" + std::to_string(::getpid()));
        fs::create_directories(d / "media");
        return d;
    }();
    return dir;
}

// Runs before main: OpenAL reads its configuration once, at its first use in the process.
struct WaveWriterSetup {
    WaveWriterSetup()
    {
        const fs::path conf = baseDir() / "alsoft.conf";
        // Selects the wave driver at 44100 Hz stereo, writing to out.wav; ALSOFT_DRIVERS is
        // cleared so an inherited driver list cannot override this choice.
        std::ofstream out(conf);
        out << "[general]\ndrivers = wave\nfrequency = 44100\nchannels = stereo\nhrtf = false\n"
            << "[wave]\nfile = " << (baseDir() / "out.wav").string() << "\n";
        out.close();
        ::setenv("ALSOFT_CONF", conf.string().c_str(), 1);
        ::unsetenv("ALSOFT_DRIVERS");
    }
    ~WaveWriterSetup()
    {
        std::error_code ec;
        // Errors go into the error code and are ignored, so cleanup at exit never throws.
        fs::remove_all(baseDir(), ec);
    }
} waveWriterSetup;

}  // namespace

void runSounds(audio::SoundManager& sounds, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Each pass advances the manager by a fixed 0.01 s after sleeping 10 ms, whatever time really
    // passed.
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        sounds.update(0.01f);
    }
}

std::string waveFile() { return (baseDir() / "out.wav").string(); }
std::string mediaDir() { return (baseDir() / "media").string(); }

std::string makeTone(const std::string& fileName, float frequency, float seconds, int channels, float amplitude)
{
    const long rate = 44100;
    // Frames truncate toward zero: 0.5 s gives 22050 frames, or 44100 interleaved samples in
    // stereo, with every channel holding the same value.
    const size_t frames = static_cast<size_t>(seconds * rate);
    std::vector<int16_t> samples(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i) {
        const float v = amplitude * std::sin(2.0f * float(M_PI) * frequency * float(i) / float(rate));
        for (int c = 0; c < channels; ++c)
            samples[i * channels + c] = static_cast<int16_t>(v * 32767.0f);
    }
    const std::string path = mediaDir() + "/" + fileName;
    if (!audio::writeOggVorbis(path, samples, channels, rate, 0.4f))
        return "";
    return path;
}

void writeSoundTable(const std::string& path, const std::map<int, std::string>& entries,
                     const std::map<int, std::string>& stingers)
{
    const auto nameAt = [](const std::map<int, std::string>& names, int i) {
        const auto found = names.find(i);
        return found == names.end() ? std::string() : found->second;
    };
    BinaryWriter out;
    out.writeU32(GlobalSounds::kMagic);
    // Layout: the magic, then each entry's name with gain 1.0, then each stinger name, then a zero
    // word. Indices missing from a map give empty names, and indices beyond the counts are never
    // looked up.
    for (int i = 0; i < GlobalSounds::kEntryCount; ++i) {
        writeBinString(out, nameAt(entries, i));
        out.writeF32(1.0f);
    }
    for (int i = 0; i < GlobalSounds::kStingerCount; ++i)
        writeBinString(out, nameAt(stingers, i));
    out.writeU32(0);
    if (!writeFileAtomically(path, out.bytes().data(), out.bytes().size()))
        throw std::runtime_error("cannot write " + path);
}

void addMediaGroup(const std::string& group)
{
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.addResourceLocation(mediaDir(), "FileSystem", group);
    groups.initialiseResourceGroup(group);
}

}  // namespace audiotest
