#include "platform/DirectShowMovieTexture.h"

#include "audio/Sound.h"
#include "audio/SoundFeed.h"
#include "audio/SoundManager.h"
#include "platform/Platform.h"

#include <OgreHardwarePixelBuffer.h>
#include <OgreLogManager.h>
#include <OgreStringConverter.h>
#include <OgreTextureManager.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace OgreUtils {

struct DirectShowData {
    AVIOContext* input = nullptr;  // the file, opened by us as a regular file
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* pending = nullptr;  // decoded, not yet due
    AVFrame* latest = nullptr;   // the last frame due, to be shown
    int streamIndex = -1;
    int videoWidth = 0;
    int videoHeight = 0;
    double timeBase = 0.0;
    double frameDuration = 0.04;
    int64_t firstTimestamp = AV_NOPTS_VALUE;
    double pendingTime = 0.0;
    bool havePending = false;
    int64_t framesDecoded = 0;
    bool inputDone = false;   // the demuxer has no more packets
    bool videoFlushed = false;  // the picture's decoder was told the input is over
    bool drained = false;     // no frame will come any more
    std::deque<AVPacket*> videoPackets;  // read ahead of the picture while looking for sound
    double latestTime = 0.0;  // the time of the frame in `latest`
    std::vector<DirectShowMovieTexture::ShownFrame> shown;
    // The sound: decoded into the feed that its streamed sound plays.
    int audioIndex = -1;
    AVCodecContext* audioDecoder = nullptr;
    SwrContext* resampler = nullptr;
    AVFrame* audioFrame = nullptr;
    double audioTimeBase = 0.0;
    int audioOutChannels = 0;
    long audioRate = 0;
    // What the resampler was set up for.
    int resampleFormat = -1;
    int resampleRate = 0;
    AVChannelLayout resampleLayout{};
    std::vector<int16_t> pcm;
    std::shared_ptr<audio::SoundFeed> feed;
    audio::Sound* sound = nullptr;
    int soundErrors = 0;
    bool soundDecodedAny = false;
    double soundStarved = 0.0;  // seconds of play the sound has waited for its feed
    double startSeconds = 0.0;  // the movie's time 0 in the streams' own time
    double endTime = 0.0;     // where the last decoded frame ends
    bool playing = false;
    bool ended = false;
    double clock = 0.0;
    bool catchingUp = false;  // behind the clock: frames up to the next key frame are dropped
    std::vector<uint8_t> bgra;
    // While the movie is being opened: the time by which opening has to be over.
    bool opening = false;
    std::chrono::steady_clock::time_point openDeadline;
    // While its streams are probed: the thread's processor time by which probing has to be over.
    bool probing = false;
    double probeDeadline = 0.0;
    std::string path;
    bool damageTold = false;  // the terminal was told this film is damaged
};

namespace {
// Larger sizes come only from broken configurations.
constexpr int kMaxTextureSize = 8192;
// Opening runs inside one game frame: a file that takes longer to open is given up.
constexpr std::chrono::milliseconds kOpenTimeLimit{500};
// Probing the streams decodes a few frames: its limit counts the processor time of this thread,
// so that a busy machine does not cut a good film's probe short (it then lacks its pixel format).
constexpr double kProbeTimeLimit = 0.5;
// The most work one game frame does for the movie; frames due beyond it are dropped.
constexpr int kMaxFramesPerAdvance = 3;
constexpr int kMaxPacketsPerAdvance = 48;
// Further behind than this (in seconds, or in frames of the movie), it drops frames up to its
// next key frame to catch up.
constexpr double kCatchUpLag = 0.2;
constexpr double kCatchUpFrames = 4 * kMaxFramesPerAdvance;
constexpr int kInputBufferBytes = 64 * 1024;
// The sound is decoded this far ahead of what plays: enough to play on through frames far
// slower than the longest one the game counts (a quarter second). The packets read per frame
// (the picture's among them) cover seconds of a film, so that frames of a second or more on a
// loaded machine still read more than they play.
constexpr double kSoundAhead = 2.5;
constexpr int kMaxSoundPacketsPerAdvance = 192;
// Picture packets kept while the sound is looked for further on in the file.
constexpr size_t kMaxVideoPacketsAhead = 512;
// A sound stream that fails this often before giving any sound, or that leaves its sound waiting
// this long, is given up: the picture plays on silent.
constexpr int kMaxSoundErrors = 4;
constexpr double kMaxSoundStarved = 0.5;
// Gaps and overlaps in the sound's time stamps smaller than this are taken as they come.
constexpr double kSoundSlack = 0.02;
constexpr size_t kMaxShownRecord = 200000;

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

bool pastOpenDeadline(const DirectShowData* d)
{
    if (!d)
        return false;
    if (d->opening)
        return std::chrono::steady_clock::now() > d->openDeadline;
    return d->probing && threadSeconds() > d->probeDeadline;
}

// Every file the demuxer reads (the movie, and any file a playlist names) comes through here:
// opened by us as a regular file, so that a pipe, a device or a folder is never waited on.
struct VideoInput {
    int fd = -1;
    DirectShowData* owner = nullptr;
};

int readInput(void* opaque, uint8_t* buffer, int size)
{
    auto* in = static_cast<VideoInput*>(opaque);
    if (pastOpenDeadline(in->owner))
        return AVERROR_EXIT;
    for (;;) {
        const ssize_t n = ::read(in->fd, buffer, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return AVERROR(errno);
        return n == 0 ? AVERROR_EOF : static_cast<int>(n);
    }
}

int64_t seekInput(void* opaque, int64_t offset, int whence)
{
    auto* in = static_cast<VideoInput*>(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat st {};
        return ::fstat(in->fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : AVERROR(errno);
    }
    const off_t at = ::lseek(in->fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : static_cast<int64_t>(at);
}

AVIOContext* openInput(const std::string& path, DirectShowData* owner)
{
    const int fd = platform::openRegularFile(path);
    if (fd < 0)
        return nullptr;
    auto* in = new VideoInput{fd, owner};
    auto* buffer = static_cast<uint8_t*>(av_malloc(kInputBufferBytes));
    AVIOContext* io =
        buffer ? avio_alloc_context(buffer, kInputBufferBytes, 0, in, readInput, nullptr, seekInput) : nullptr;
    if (!io) {
        av_free(buffer);
        ::close(fd);
        delete in;
    }
    return io;
}

void closeInput(AVIOContext*& io)
{
    if (!io)
        return;
    auto* in = static_cast<VideoInput*>(io->opaque);
    av_freep(&io->buffer);
    avio_context_free(&io);
    ::close(in->fd);
    delete in;
}

// Files a playlist or a demuxer opens besides the movie: local regular files only.
int openNestedInput(AVFormatContext* s, AVIOContext** pb, const char* url, int flags, AVDictionary**)
{
    if (flags & AVIO_FLAG_WRITE)
        return AVERROR(EPERM);
    std::string path = url ? url : "";
    if (path.rfind("file:", 0) == 0)
        path.erase(0, 5);
    else if (path.find("://") != std::string::npos)
        return AVERROR(EPERM);
    *pb = openInput(path, static_cast<DirectShowData*>(s->opaque));
    return *pb ? 0 : AVERROR(EPERM);
}

int closeNestedInput(AVFormatContext*, AVIOContext* pb)
{
    closeInput(pb);
    return 0;
}

int openInterrupted(void* opaque) { return pastOpenDeadline(static_cast<DirectShowData*>(opaque)) ? 1 : 0; }

void logNormal(const std::string& text)
{
    if (Ogre::LogManager* logs = Ogre::LogManager::getSingletonPtr())
        logs->logMessage(text, Ogre::LML_NORMAL);
}

[[noreturn]] void raise(const std::string& text)
{
    throw DirectShowError(text);
}

// The film whose library calls run on this thread: the library's log callback carries no data
// of ours, and its errors are the film's.
thread_local DirectShowData* decodingFilm = nullptr;

struct DecodingScope {
    explicit DecodingScope(DirectShowData* film) : previous(decodingFilm) { decodingFilm = film; }
    ~DecodingScope() { decodingFilm = previous; }
    DecodingScope(const DecodingScope&) = delete;
    DecodingScope& operator=(const DecodingScope&) = delete;
    DirectShowData* previous;
};

// The library's log goes to the engine's log only: a damaged film makes hundreds of decoder
// lines. The terminal hears one line per damaged film, naming it.
void libraryLog(void* context, int level, const char* format, va_list args)
{
    if (level > av_log_get_level())
        return;
    // The library may write a line in pieces; each piece continues the line.
    thread_local int printPrefix = 1;
    thread_local std::string line;
    thread_local bool lineIsError = false;
    char piece[1024];
    av_log_format_line2(context, level, format, args, piece, sizeof piece, &printPrefix);
    line += piece;
    lineIsError = lineIsError || level <= AV_LOG_ERROR;
    if (line.empty() || (line.back() != '\n' && line.size() < 4096))
        return;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    logNormal("[FFmpeg] " + line);
    const bool error = lineIsError;
    line.clear();
    lineIsError = false;
    if (error && decodingFilm && !decodingFilm->damageTold) {
        decodingFilm->damageTold = true;
        platform::showWarning("Film damaged, shown as far as it decodes: " + decodingFilm->path +
                              " (the decoder's lines are in Ogre.log)");
    }
}
}  // namespace

DirectShowMovieTexture::DirectShowMovieTexture(int width_, int height_, audio::SoundManager* sounds_)
    : sounds(sounds_), width(static_cast<float>(width_)), height(static_cast<float>(height_))
{
    logNormal("[DSHOW] Creating texture with dimensions " + Ogre::StringConverter::toString(width) + "x" +
              Ogre::StringConverter::toString(height) + ".");
    if (width_ < 1 || height_ < 1 || width_ > kMaxTextureSize || height_ > kMaxTextureSize)
        raise("[DSHOW] Error in creating texture: size out of range");
    texture = Ogre::TextureManager::getSingleton().createManual(
        kTextureName, Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, static_cast<Ogre::uint>(width_),
        static_cast<Ogre::uint>(height_), 0, Ogre::PF_A8R8G8B8, Ogre::TU_DYNAMIC_WRITE_ONLY_DISCARDABLE);
    dsdata = new DirectShowData();
}

DirectShowMovieTexture::~DirectShowMovieTexture()
{
    unloadMovie();
    Ogre::TextureManager* textures = Ogre::TextureManager::getSingletonPtr();
    if (textures && texture && textures->resourceExists(kTextureName, Ogre::RGN_DEFAULT))
        textures->remove(kTextureName, Ogre::RGN_DEFAULT);
    delete dsdata;
    texture.reset();
}

void DirectShowMovieTexture::loadMovie(const std::string& path)
{
    logNormal("[DSHOW] Loading movie named '" + path + "'.");
    unloadMovie();
    av_log_set_callback(libraryLog);
    av_log_set_level(AV_LOG_WARNING);
    DirectShowData& d = *dsdata;
    d.path = path;
    const DecodingScope scope(&d);

    const std::string utf8 = platform::cp1252ToUtf8(path);
    d.input = openInput(utf8, &d);
    d.format = d.input ? avformat_alloc_context() : nullptr;
    if (!d.format)
        raise("[DSHOW] Error opening video file!");
    d.format->pb = d.input;
    d.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    d.format->opaque = &d;
    d.format->io_open = openNestedInput;
    d.format->io_close2 = closeNestedInput;
    d.format->interrupt_callback = AVIOInterruptCB{openInterrupted, &d};
    // Whatever a nested demuxer would open by itself, past io_open, is refused: no protocol at all.
    d.format->protocol_whitelist = av_strdup("none");
    d.opening = true;
    d.openDeadline = std::chrono::steady_clock::now() + kOpenTimeLimit;
    if (avformat_open_input(&d.format, utf8.c_str(), nullptr, nullptr) < 0) {
        d.opening = false;
        raise("[DSHOW] Error opening video file!");
    }
    d.opening = false;
    d.probing = true;
    d.probeDeadline = threadSeconds() + kProbeTimeLimit;
    const int info = avformat_find_stream_info(d.format, nullptr);
    d.probing = false;
    if (info < 0)
        raise("[DSHOW] Error reading the stream information of the video file");
    d.streamIndex = av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (d.streamIndex < 0)
        raise("[DSHOW] Error: the file holds no video stream");
    AVStream* stream = d.format->streams[d.streamIndex];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        raise("[DSHOW] Error: no decoder for the video stream");
    d.decoder = avcodec_alloc_context3(codec);
    if (!d.decoder || avcodec_parameters_to_context(d.decoder, stream->codecpar) < 0 ||
        avcodec_open2(d.decoder, codec, nullptr) < 0)
        raise("[DSHOW] Error opening the video decoder");
    d.videoWidth = d.decoder->width;
    d.videoHeight = d.decoder->height;
    if (d.videoWidth <= 0 || d.videoHeight <= 0)
        raise("[DSHOW] Error getting connected media type info");
    d.packet = av_packet_alloc();
    d.pending = av_frame_alloc();
    d.latest = av_frame_alloc();
    if (!d.packet || !d.pending || !d.latest)
        raise("[DSHOW] Error allocating the decoder's buffers");
    d.timeBase = av_q2d(stream->time_base);
    AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    if (rate.num > 0 && rate.den > 0)
        d.frameDuration = 1.0 / av_q2d(rate);
    // Picture and sound share the picture's start as time 0.
    if (stream->start_time != AV_NOPTS_VALUE) {
        d.firstTimestamp = stream->start_time;
        d.startSeconds = static_cast<double>(stream->start_time) * d.timeBase;
    }
    openSound();

    logNormal("[DSHOW] -> This movie has dimensions: " + Ogre::StringConverter::toString(d.videoWidth) + "x" +
              Ogre::StringConverter::toString(d.videoHeight) + ".");
    clearTexture();
}

void DirectShowMovieTexture::unloadMovie()
{
    if (!dsdata || (!dsdata->format && !dsdata->input))
        return;
    DirectShowData& d = *dsdata;
    const DecodingScope scope(&d);
    if (d.sound && sounds)
        sounds->destroySound(d.sound);
    d.sound = nullptr;
    d.feed.reset();
    swr_free(&d.resampler);
    av_channel_layout_uninit(&d.resampleLayout);
    av_frame_free(&d.audioFrame);
    avcodec_free_context(&d.audioDecoder);
    for (AVPacket*& packet : d.videoPackets)
        av_packet_free(&packet);
    d.videoPackets.clear();
    sws_freeContext(d.scaler);
    av_frame_free(&d.latest);
    av_frame_free(&d.pending);
    av_packet_free(&d.packet);
    avcodec_free_context(&d.decoder);
    // The demuxer closes what it opened through io_open; our own input is ours to close.
    avformat_close_input(&d.format);
    closeInput(d.input);
    d = DirectShowData();
}

bool DirectShowMovieTexture::isLoaded() const
{
    return dsdata && dsdata->decoder && dsdata->latest;
}

void DirectShowMovieTexture::playMovie()
{
    if (!isLoaded() || dsdata->ended)
        return;
    dsdata->playing = true;
    if (dsdata->sound)
        dsdata->sound->play();
}

// A stopped movie keeps its place, as a paused one: its sound keeps what it had queued.
void DirectShowMovieTexture::pauseMovie()
{
    if (!isLoaded())
        return;
    dsdata->playing = false;
    if (dsdata->sound)
        dsdata->sound->pause();
}

void DirectShowMovieTexture::stopMovie() { pauseMovie(); }

bool DirectShowMovieTexture::isPlaying() const { return dsdata && dsdata->playing; }
bool DirectShowMovieTexture::hasEnded() const { return dsdata && dsdata->ended; }
double DirectShowMovieTexture::getPlaybackTime() const { return dsdata ? dsdata->clock : 0.0; }
int DirectShowMovieTexture::getVideoWidth() const { return dsdata ? dsdata->videoWidth : 0; }
int DirectShowMovieTexture::getVideoHeight() const { return dsdata ? dsdata->videoHeight : 0; }
int64_t DirectShowMovieTexture::getFramesDecoded() const { return dsdata ? dsdata->framesDecoded : 0; }
double DirectShowMovieTexture::getFrameDuration() const { return dsdata ? dsdata->frameDuration : 0.0; }

const std::vector<DirectShowMovieTexture::ShownFrame>& DirectShowMovieTexture::getShownFrames() const
{
    return dsdata->shown;
}

audio::Sound* DirectShowMovieTexture::getSound() const { return dsdata ? dsdata->sound : nullptr; }

double DirectShowMovieTexture::getSoundTime() const
{
    if (!dsdata || !dsdata->sound || !dsdata->feed)
        return -1.0;
    return static_cast<double>(dsdata->sound->getPlayedFrames()) / static_cast<double>(dsdata->feed->rate());
}

bool DirectShowMovieTexture::soundLeads() const
{
    return dsdata->sound && dsdata->sound->holdsSource();
}

void DirectShowMovieTexture::openSound()
{
    DirectShowData& d = *dsdata;
    // No device: the sound is not even decoded.
    if (!sounds || !sounds->hasDevice())
        return;
    const int index = av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, d.streamIndex, nullptr, 0);
    if (index < 0)
        return;
    d.audioIndex = index;
    const AVCodecParameters* par = d.format->streams[index]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec)
        return dropSound("no decoder for it");
    d.audioDecoder = avcodec_alloc_context3(codec);
    if (d.audioDecoder)
        d.audioDecoder->pkt_timebase = d.format->streams[index]->time_base;  // stamps of trimmed frames
    if (!d.audioDecoder || avcodec_parameters_to_context(d.audioDecoder, par) < 0 ||
        avcodec_open2(d.audioDecoder, codec, nullptr) < 0)
        return dropSound("its decoder does not open");
    d.audioFrame = av_frame_alloc();
    d.audioRate = par->sample_rate;
    d.audioOutChannels = std::min(2, par->ch_layout.nb_channels);
    if (!d.audioFrame || d.audioRate <= 0 || d.audioRate > 384000 || d.audioOutChannels < 1)
        return dropSound("its format is not supported");
    d.audioTimeBase = av_q2d(d.format->streams[index]->time_base);
    d.feed = std::make_shared<audio::SoundFeed>(d.audioOutChannels, d.audioRate);
    d.sound = sounds->createFedSound("DirectShowMovieSound", d.feed);
}

void DirectShowMovieTexture::dropSound(const std::string& reason)
{
    DirectShowData& d = *dsdata;
    logNormal("[DSHOW] The movie's sound cannot be played (" + reason + "); the picture plays silent.");
    if (d.sound && sounds)
        sounds->destroySound(d.sound);
    d.sound = nullptr;
    d.feed.reset();
    avcodec_free_context(&d.audioDecoder);
}

void DirectShowMovieTexture::readPacket()
{
    DirectShowData& d = *dsdata;
    if (d.inputDone)
        return;
    if (av_read_frame(d.format, d.packet) < 0) {
        d.inputDone = true;
        finishSound();
        return;
    }
    if (d.packet->stream_index == d.streamIndex) {
        AVPacket* kept = av_packet_alloc();
        if (kept) {
            av_packet_move_ref(kept, d.packet);
            d.videoPackets.push_back(kept);
        }
    } else if (d.packet->stream_index == d.audioIndex && d.feed) {
        decodeSoundPacket(d.packet);
    }
    av_packet_unref(d.packet);
}

DirectShowMovieTexture::Decoded DirectShowMovieTexture::nextVideoPacket(int& packetBudget)
{
    DirectShowData& d = *dsdata;
    while (d.videoPackets.empty()) {
        if (d.inputDone)
            return Decoded::NoMore;
        if (packetBudget <= 0)
            return Decoded::Later;
        --packetBudget;
        readPacket();
    }
    av_packet_unref(d.packet);
    av_packet_move_ref(d.packet, d.videoPackets.front());
    av_packet_free(&d.videoPackets.front());
    d.videoPackets.pop_front();
    return Decoded::Frame;
}

void DirectShowMovieTexture::decodeSoundAhead()
{
    DirectShowData& d = *dsdata;
    int budget = kMaxSoundPacketsPerAdvance;
    const auto ahead = static_cast<int64_t>(kSoundAhead * static_cast<double>(d.audioRate));
    while (d.feed && !d.inputDone && budget-- > 0 && d.videoPackets.size() < kMaxVideoPacketsAhead &&
           d.feed->pushedFrames() - d.sound->getPlayedFrames() < ahead)
        readPacket();
}

void DirectShowMovieTexture::decodeSoundPacket(const AVPacket* packet)
{
    DirectShowData& d = *dsdata;
    int result = avcodec_send_packet(d.audioDecoder, packet);
    while (result >= 0 || result == AVERROR(EAGAIN)) {
        result = avcodec_receive_frame(d.audioDecoder, d.audioFrame);
        if (result < 0)
            break;
        feedSoundFrame(d.audioFrame);
        av_frame_unref(d.audioFrame);
        if (!d.feed)
            return;
    }
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
        return;
    // A damaged packet is skipped (the gap is filled with silence by the next one's time); a
    // stream that has given nothing but errors is given up.
    if (++d.soundErrors >= kMaxSoundErrors && !d.soundDecodedAny)
        dropSound("its stream is damaged");
}

void DirectShowMovieTexture::feedSoundFrame(const AVFrame* frame)
{
    DirectShowData& d = *dsdata;
    if (frame->nb_samples <= 0 || frame->sample_rate <= 0 || frame->ch_layout.nb_channels <= 0)
        return;
    if (!d.resampler || frame->format != d.resampleFormat || frame->sample_rate != d.resampleRate ||
        av_channel_layout_compare(&frame->ch_layout, &d.resampleLayout) != 0) {
        swr_free(&d.resampler);
        AVChannelLayout out{}, in{};
        av_channel_layout_default(&out, d.audioOutChannels);
        av_channel_layout_copy(&in, &frame->ch_layout);
        const int made = swr_alloc_set_opts2(&d.resampler, &out, AV_SAMPLE_FMT_S16, static_cast<int>(d.audioRate),
                                             &in, static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0,
                                             nullptr);
        av_channel_layout_uninit(&out);
        av_channel_layout_uninit(&in);
        if (made < 0 || swr_init(d.resampler) < 0)
            return dropSound("its format is not supported");
        d.resampleFormat = frame->format;
        d.resampleRate = frame->sample_rate;
        av_channel_layout_uninit(&d.resampleLayout);
        av_channel_layout_copy(&d.resampleLayout, &frame->ch_layout);
    }
    const int capacity = swr_get_out_samples(d.resampler, frame->nb_samples);
    if (capacity <= 0)
        return;
    d.pcm.resize(static_cast<size_t>(capacity) * static_cast<size_t>(d.audioOutChannels));
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(d.pcm.data())};
    const int converted =
        swr_convert(d.resampler, out, capacity, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    if (converted <= 0)
        return;
    d.soundDecodedAny = true;

    // Where these samples belong: silence fills a gap before them, an overlap is cut off. The
    // first are placed exactly (a container may start its sound a few milliseconds before its
    // picture); after them, small deviations are the stamps' rounding and are let be.
    size_t skip = 0;
    const double slack = d.feed->pushedFrames() > 0 ? kSoundSlack : 0.5 / static_cast<double>(d.audioRate);
    // The frame's own stamp: the decoder moves it past the samples a codec skips at its start.
    int64_t stamp = frame->pts;
    if (stamp == AV_NOPTS_VALUE)
        stamp = frame->best_effort_timestamp;
    if (stamp != AV_NOPTS_VALUE) {
        const double at = static_cast<double>(stamp) * d.audioTimeBase - d.startSeconds;
        const double rate = static_cast<double>(d.audioRate);
        const double next = static_cast<double>(d.feed->pushedFrames()) / rate;
        if (at > next + slack)
            d.feed->pushSilence(static_cast<size_t>(std::lround(std::min(at - next, 10.0) * rate)));
        else if (at < next - slack)
            skip = static_cast<size_t>(std::lround((next - at) * rate));
    }
    if (skip < static_cast<size_t>(converted))
        d.feed->push(d.pcm.data() + skip * static_cast<size_t>(d.audioOutChannels),
                     static_cast<size_t>(converted) - skip);
}

void DirectShowMovieTexture::finishSound()
{
    DirectShowData& d = *dsdata;
    if (!d.feed)
        return;
    // What the decoder still holds.
    decodeSoundPacket(nullptr);
    if (d.feed)
        d.feed->finish();
}

DirectShowMovieTexture::Decoded DirectShowMovieTexture::decodeNextFrame(int& packetBudget)
{
    DirectShowData& d = *dsdata;
    while (!d.drained) {
        const int got = avcodec_receive_frame(d.decoder, d.pending);
        if (got == 0) {
            int64_t stamp = d.pending->best_effort_timestamp;
            if (stamp == AV_NOPTS_VALUE)
                stamp = d.pending->pts;
            double time = d.endTime;  // no time stamp: right after the previous frame
            if (stamp != AV_NOPTS_VALUE) {
                if (d.firstTimestamp == AV_NOPTS_VALUE)
                    d.firstTimestamp = stamp;
                time = static_cast<double>(stamp - d.firstTimestamp) * d.timeBase;
            }
            d.pendingTime = time;
            d.havePending = true;
            ++d.framesDecoded;
            if (time + d.frameDuration > d.endTime)
                d.endTime = time + d.frameDuration;
            return Decoded::Frame;
        }
        if (got == AVERROR_EOF) {
            d.drained = true;
            break;
        }
        if (got != AVERROR(EAGAIN)) {
            // A broken decoder state: treat the stream as over rather than spin.
            d.drained = true;
            break;
        }
        if (d.videoFlushed) {
            d.drained = true;
            break;
        }
        // The decoder wants input.
        for (;;) {
            const Decoded next = nextVideoPacket(packetBudget);
            if (next == Decoded::Later)
                return Decoded::Later;
            if (next == Decoded::NoMore) {
                d.videoFlushed = true;
                avcodec_send_packet(d.decoder, nullptr);
                break;
            }
            if (d.catchingUp) {
                // Dropped undecoded up to a key frame, where decoding starts afresh.
                if (!(d.packet->flags & AV_PKT_FLAG_KEY)) {
                    av_packet_unref(d.packet);
                    continue;
                }
                avcodec_flush_buffers(d.decoder);
                d.catchingUp = false;
            }
            const int sent = avcodec_send_packet(d.decoder, d.packet);
            av_packet_unref(d.packet);
            if (sent == 0 || sent == AVERROR(EAGAIN))
                break;
            // A damaged packet: skip it.
        }
    }
    return Decoded::NoMore;
}

bool DirectShowMovieTexture::advance(float dt)
{
    if (!isLoaded())
        return false;
    DirectShowData& d = *dsdata;
    if (d.ended)
        return true;
    if (!d.playing)
        return false;
    const DecodingScope scope(&d);
    const double step = dt > 0.0f && std::isfinite(dt) ? dt : 0.0;
    if (d.feed)
        decodeSoundAhead();
    if (soundLeads()) {
        // The picture follows what the device has played of the sound.
        d.clock = std::max(d.clock, getSoundTime());
        // A sound left waiting for its data (a file whose sound lies far from its picture)
        // would hold the picture still: it is given up. One whose data waits in its feed only
        // waits for the next update (a frame slower than what it had queued).
        const bool fed = d.sound->isSounding() || d.feed->drained() || d.feed->waitingFrames() > 0;
        d.soundStarved = fed ? 0.0 : d.soundStarved + step;
        if (d.soundStarved > kMaxSoundStarved)
            dropSound("it falls behind the picture");
    } else {
        d.clock += step;
    }

    // A few frames per call at most, whatever the movie's rate says: the rest are dropped.
    int frames = 0;
    int packets = kMaxPacketsPerAdvance;
    bool newFrame = false;
    for (;;) {
        if (!d.havePending) {
            if (frames >= kMaxFramesPerAdvance || decodeNextFrame(packets) != Decoded::Frame)
                break;
            ++frames;
        }
        if (d.pendingTime > d.clock)
            break;
        av_frame_unref(d.latest);
        av_frame_move_ref(d.latest, d.pending);
        d.latestTime = d.pendingTime;
        d.havePending = false;
        newFrame = true;
    }
    if (newFrame) {
        showFrame();
        if (d.shown.size() < kMaxShownRecord)
            d.shown.push_back({std::llround(d.latestTime / d.frameDuration), d.latestTime, getSoundTime()});
    }
    const double lag = d.clock - (d.havePending ? d.pendingTime : d.endTime);
    if (!d.drained && lag > std::min(kCatchUpLag, kCatchUpFrames * d.frameDuration))
        d.catchingUp = true;
    // Over once the picture has shown its last frame for its time and the sound has played out.
    if (d.drained && !d.havePending && d.clock >= d.endTime && !soundLeads()) {
        d.ended = true;
        d.playing = false;
    }
    return d.ended;
}

void DirectShowMovieTexture::showFrame()
{
    DirectShowData& d = *dsdata;
    const int w = static_cast<int>(texture->getWidth());
    const int h = static_cast<int>(texture->getHeight());
    const AVFrame* f = d.latest;
    if (w < 1 || h < 1 || f->width < 1 || f->height < 1)
        return;
    d.scaler = sws_getCachedContext(d.scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format), w, h,
                                    AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!d.scaler)
        return;
    d.bgra.resize(static_cast<size_t>(w) * h * 4);
    uint8_t* dst[4] = {d.bgra.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {w * 4, 0, 0, 0};
    sws_scale(d.scaler, f->data, f->linesize, 0, f->height, dst, dstStride);

    // The buffer's own format and row pitch may differ from the scaled picture's.
    const Ogre::HardwarePixelBufferSharedPtr& buffer = texture->getBuffer(0, 0);
    buffer->lock(Ogre::HardwareBuffer::HBL_DISCARD);
    const Ogre::PixelBox& locked = buffer->getCurrentLock();
    Ogre::PixelBox source(static_cast<Ogre::uint32>(w), static_cast<Ogre::uint32>(h), 1, Ogre::PF_BYTE_BGRA,
                          d.bgra.data());
    if (locked.getWidth() == source.getWidth() && locked.getHeight() == source.getHeight())
        Ogre::PixelUtil::bulkPixelConversion(source, locked);
    buffer->unlock();
}

void DirectShowMovieTexture::clearTexture()
{
    if (!texture)
        return;
    const Ogre::HardwarePixelBufferSharedPtr& buffer = texture->getBuffer(0, 0);
    buffer->lock(Ogre::HardwareBuffer::HBL_DISCARD);
    const Ogre::PixelBox& locked = buffer->getCurrentLock();
    const size_t texelSize = Ogre::PixelUtil::getNumElemBytes(locked.format);
    uint8_t* rows = locked.data;
    if (locked.format == Ogre::PF_A8R8G8B8) {
        for (size_t y = 0; y < locked.getHeight(); ++y) {
            uint8_t* texel = rows + y * locked.rowPitch * texelSize;
            for (size_t x = 0; x < locked.getWidth(); ++x, texel += 4) {
                texel[0] = 0;
                texel[1] = 0;
                texel[2] = 0;
                texel[3] = 255;
            }
        }
    } else {
        Ogre::PixelBox target = locked;
        const Ogre::ColourValue black(0, 0, 0, 1);
        for (size_t y = 0; y < target.getHeight(); ++y)
            for (size_t x = 0; x < target.getWidth(); ++x)
                target.setColourAt(black, x, y, 0);
    }
    buffer->unlock();
}

}  // namespace OgreUtils
