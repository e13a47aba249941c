// Every sound file of the built game tree, measured as the game decodes it: the Ogg files through
// the sound layer's reader, the film's sound converted as the film player converts it. Levels
// are RMS over a file's whole length, in dB below full scale, at the gain the game plays the file
// with (the global sound table's for the files it names, full gain for the rest). The reference
// for every cue and every track is the title menu's music. The film, a mix of its own, is held
// to its own level here; its level beside the music's is measured as played (OpenAL renders its
// stereo stream about 4.5 dB louder than a centred mono file) by the whole-game film tests.
#include "audio/OggVorbis.h"
#include "core/GlobalSounds.h"
#include "support/TestSupport.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

#include <OgreDataStream.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace shipped_sound_levels {

namespace fs = std::filesystem;

namespace {

constexpr double kPeakLimitDb = -1.0;
constexpr double kTrackToleranceDb = 3.0;
constexpr double kCueToleranceDb = 6.0;

double toDb(double amplitude) { return 20.0 * std::log10(std::max(amplitude, 1e-9)); }

// Interleaved 16-bit samples as decoded.
struct Pcm {
    int channels = 0;
    long rate = 0;
    std::vector<int16_t> samples;
};

struct Level {
    double rmsDb = -180.0;
    double peakDb = -180.0;
    double loudestSecondDb = -180.0;  // the loudest one-second window, stepped by a quarter second
    double seconds = 0.0;
};

double rmsOf(const std::vector<int16_t>& s, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (s[i] / 32768.0) * (s[i] / 32768.0);
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

Level measure(const Pcm& pcm)
{
    Level l;
    const std::vector<int16_t>& s = pcm.samples;
    if (s.empty() || pcm.channels <= 0 || pcm.rate <= 0)
        return l;
    l.rmsDb = toDb(rmsOf(s, 0, s.size()));
    int peak = 0;
    for (int16_t v : s)
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    l.peakDb = toDb(peak / 32768.0);
    const size_t window = static_cast<size_t>(pcm.rate) * static_cast<size_t>(pcm.channels);
    l.loudestSecondDb = l.rmsDb;
    for (size_t at = 0; at + window <= s.size(); at += window / 4)
        l.loudestSecondDb = std::max(l.loudestSecondDb, toDb(rmsOf(s, at, at + window)));
    l.seconds = static_cast<double>(s.size()) / static_cast<double>(window);
    return l;
}

bool decodeOgg(const std::string& path, Pcm& pcm)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty())
        return false;
    Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(bytes.data(), bytes.size(), false, true));
    std::vector<char> raw;
    int channels = 0;
    if (!audio::decodeOggVorbis(stream, raw, channels, pcm.rate))
        return false;
    pcm.channels = channels;
    pcm.samples.resize(raw.size() / 2);
    for (size_t i = 0; i < pcm.samples.size(); ++i)
        pcm.samples[i] = static_cast<int16_t>(static_cast<uint8_t>(raw[2 * i]) | static_cast<uint8_t>(raw[2 * i + 1]) << 8);
    return true;
}

// The film's sound as its player hands it to the sound layer: 16-bit, at most two channels, at
// the stream's own rate.
bool decodeFilmSound(const std::string& path, Pcm& pcm)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return false;
    bool ok = avformat_find_stream_info(format, nullptr) >= 0;
    const int index = ok ? av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) : -1;
    const AVCodec* codec = index >= 0 ? avcodec_find_decoder(format->streams[index]->codecpar->codec_id) : nullptr;
    AVCodecContext* decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    ok = decoder && avcodec_parameters_to_context(decoder, format->streams[index]->codecpar) >= 0 &&
         avcodec_open2(decoder, codec, nullptr) >= 0;
    SwrContext* resampler = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    if (ok) {
        pcm.channels = std::min(2, decoder->ch_layout.nb_channels);
        pcm.rate = decoder->sample_rate;
        auto drain = [&] {
            while (ok && avcodec_receive_frame(decoder, frame) >= 0) {
                if (!resampler) {
                    AVChannelLayout out{};
                    av_channel_layout_default(&out, pcm.channels);
                    ok = swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_S16, static_cast<int>(pcm.rate),
                                             &frame->ch_layout, static_cast<AVSampleFormat>(frame->format),
                                             frame->sample_rate, 0, nullptr) >= 0 &&
                         swr_init(resampler) >= 0;
                    av_channel_layout_uninit(&out);
                }
                const int capacity = ok ? swr_get_out_samples(resampler, frame->nb_samples) : 0;
                std::vector<int16_t> out(static_cast<size_t>(std::max(capacity, 0)) * pcm.channels);
                uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(out.data())};
                const int made = capacity > 0 ? swr_convert(resampler, planes, capacity,
                                                            const_cast<const uint8_t**>(frame->extended_data),
                                                            frame->nb_samples)
                                              : 0;
                if (made > 0)
                    pcm.samples.insert(pcm.samples.end(), out.begin(), out.begin() + made * pcm.channels);
                av_frame_unref(frame);
            }
        };
        while (ok && av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == index && avcodec_send_packet(decoder, packet) >= 0)
                drain();
            av_packet_unref(packet);
        }
        if (ok && avcodec_send_packet(decoder, nullptr) >= 0)
            drain();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    swr_free(&resampler);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return ok && !pcm.samples.empty();
}

// The music the cutscenes play: their own music and the music they swap to.
std::set<std::string> cutsceneMusic(const std::string& folder)
{
    const std::regex key(R"((CutMusic|SMmusicName)\s*=\s*"([^"]+)\")");
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string text = testsupport::readTextFile(entry.path().string());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), key); it != std::sregex_iterator(); ++it)
            if ((*it)[2] != " ")
                names.insert((*it)[2]);
    }
    return names;
}

void printLevel(const std::string& what, const Level& l, double playedDb)
{
    std::cout << "[ MEASURED ] " << std::left << std::setw(26) << what << std::right << std::fixed
              << std::setprecision(1) << std::setw(6) << l.seconds << " s  RMS " << std::setw(6) << l.rmsDb
              << "  played " << std::setw(6) << playedDb << "  peak " << std::setw(6) << l.peakDb
              << "  loudest second " << std::setw(6) << l.loudestSecondDb << " dBFS\n";
}

}  // namespace

TEST(ShippedSoundLevels, EveryCueAndTrackSitsNearTheMenuMusicAndNothingPeaksNearFullScale)
{
    const std::string tree = testsupport::gameTreeDir();
    const std::string soundDir = tree + "/Data/Sounds";

    // How the game plays its files: the global table's entries at their gains, the stingers and
    // every other file at full gain.
    std::map<std::string, std::set<double>> gains;  // file -> the gains it plays at
    std::set<std::string> music = cutsceneMusic(tree + "/Data/Cutscene");
    ASSERT_FALSE(music.empty());
    double referenceDb = 0.0;
    {
        testsupport::ScopedWorkDir inGame(tree + "/Bin/Game");
        GlobalSounds table(nullptr);
        const int musicEntries[] = {4, 5, 6, 7, 15};
        for (int i = 0; i < GlobalSounds::kEntryCount; ++i) {
            const GlobalSoundEntry& e = table.entry(i);
            if (e.fileName.empty() || e.fileName == " ")
                continue;
            gains[e.fileName].insert(e.gain);
            if (std::find(std::begin(musicEntries), std::end(musicEntries), i) != std::end(musicEntries))
                music.insert(e.fileName);
        }
        for (const GlobalSoundEntry& e : table.randomMusic()) {
            gains[e.fileName].insert(e.gain);
            music.insert(e.fileName);
        }
        const GlobalSoundEntry& title = table.entry(5);  // the title menu's music
        ASSERT_FALSE(title.fileName.empty());
        Pcm pcm;
        ASSERT_TRUE(decodeOgg(soundDir + "/" + title.fileName, pcm));
        referenceDb = measure(pcm).rmsDb + toDb(title.gain);
    }
    for (const std::string& name : music)
        gains[name].insert(1.0);  // the cutscenes play their music at full gain
    std::cout << "[ MEASURED ] menu music (the reference): " << referenceDb << " dBFS\n";

    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(soundDir))
        if (entry.path().extension() == ".ogg")
            files.insert(entry.path().filename().string());
    ASSERT_GT(files.size(), 20u);
    for (const std::string& name : music)
        EXPECT_TRUE(files.count(name)) << name << " is named as music but not shipped";

    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        Pcm pcm;
        ASSERT_TRUE(decodeOgg(soundDir + "/" + name, pcm));
        const Level l = measure(pcm);
        std::set<double> uses = gains[name];
        if (uses.empty())
            uses.insert(1.0);
        const bool isMusic = music.count(name) > 0;
        for (double gain : uses) {
            const double played = l.rmsDb + toDb(gain);
            printLevel(name, l, played);
            EXPECT_NEAR(played, referenceDb, isMusic ? kTrackToleranceDb : kCueToleranceDb)
                << (isMusic ? "a track" : "a cue") << " at gain " << gain;
        }
        EXPECT_LE(l.peakDb, kPeakLimitDb);
    }

    // The film is its own mix: no moment of it (its shot, its blast) stands out from the rest.
    Pcm film;
    av_log_set_level(AV_LOG_ERROR);  // not the decoder's notes on the stream's trimmed start
    ASSERT_TRUE(decodeFilmSound(tree + "/Video/Briefing.mkv", film));
    const Level l = measure(film);
    printLevel("Briefing.mkv", l, l.rmsDb);
    EXPECT_GT(l.seconds, 15.0);
    EXPECT_LE(l.peakDb, kPeakLimitDb);
    EXPECT_LE(l.loudestSecondDb, l.rmsDb + kCueToleranceDb);
}

}  // namespace shipped_sound_levels
