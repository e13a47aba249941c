/*
 * Builds a test video of known content with libavformat and libavcodec: 75 MPEG-4 frames at 25 per
 * second, each one a flat centre block inside a flat surround. It can add a 16-bit PCM tone track
 * or an MP2-labelled track whose packets hold noise. An Encoder owns every FFmpeg object and frees
 * them whatever the exit path. writeVideo configures the codec and streams, then writes the
 * header. For each frame it draws RGB, converts it to YUV and encodes it, then writes that frame's
 * sound packet. At the end it flushes the encoder and writes the trailer.
 */
#include "ColourVideo.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <iostream>
#include <vector>

namespace playertest {

// Indexed by second: frame n uses entry n / 25, so frames 0–24 use entry 0 and frames 50–74 use
// entry 2.
const VideoSecond kColourVideoSeconds[3] = {
    {{200, 40, 40}, {230, 200, 60}},
    {{40, 170, 60}, {60, 60, 160}},
    {{50, 80, 210}, {220, 120, 40}},
};

namespace {

constexpr int kWidth = kColourVideoWidth;
constexpr int kHeight = kColourVideoHeight;
constexpr int kRate = 25;
// Must match the three entries of kColourVideoSeconds, which the frame loop indexes by n / kRate.
constexpr int kSeconds = 3;
// The centre block, on the codec's 16-pixel grid.
constexpr int kBlockLeft = 80, kBlockRight = 240, kBlockTop = 48, kBlockBottom = 128;
constexpr int kSoundRate = 44100;
// 44100 / 25 = 1764 mono samples per video frame, which is 3528 bytes of 16-bit PCM.
constexpr int kSoundPerFrame = kSoundRate / kRate;

// Fields start null and are filled one by one in writeVideo, so an early return can leave any of
// them unset.
struct Encoder {
    AVFormatContext* out = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* toYuv = nullptr;
    AVStream* stream = nullptr;
    AVStream* soundStream = nullptr;
    AVPacket* soundPacket = nullptr;

    // The FFmpeg free functions used here accept null, so a partly built Encoder can be destroyed
    // after any failed step. The file handle is closed before the format context is freed.
    ~Encoder()
    {
        sws_freeContext(toYuv);
        av_packet_free(&packet);
        av_packet_free(&soundPacket);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (out) {
            if (out->pb)
                avio_closep(&out->pb);
            avformat_free_context(out);
        }
    }

    // Sends one frame (null: flush) and writes every packet that comes out.
    bool encode(AVFrame* input)
    {
        // With null, this enters draining mode, and the loop below then runs until AVERROR_EOF.
        if (avcodec_send_frame(codec, input) < 0)
            return false;
        for (;;) {
            const int got = avcodec_receive_packet(codec, packet);
            // EAGAIN means the encoder needs more input before it can emit a packet; EOF comes
            // only after a flush. Neither is an error.
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return true;
            if (got < 0)
                return false;
            // Packet times come out in the codec's 1/25 time base; the muxer may have chosen a
            // different stream time base.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            const int written = av_interleaved_write_frame(out, packet);
            av_packet_unref(packet);
            if (written < 0)
                return false;
        }
    }
};

// The sound of video frame n, as one packet: the tone as 16-bit PCM, or noise for the damaged.
bool writeSound(Encoder& e, VideoSound sound, int n)
{
    std::vector<uint8_t> bytes(kSoundPerFrame * 2);
    for (int i = 0; i < kSoundPerFrame; ++i) {
        // Time is counted from the start of the video, so the sine continues across packets. Frame
        // 1, sample 0 is at 1764 / 44100 = 0.04 s.
        const double t = static_cast<double>(n * kSoundPerFrame + i) / kSoundRate;
        // Peak value: lround(0.5 * 32767) = 16384.
        const auto v = static_cast<int16_t>(std::lround(kToneAmplitude * 32767.0 * std::sin(2.0 * M_PI * kToneFrequency * t)));
        // Low byte first, as PCM_S16LE requires.
        bytes[2 * i] = static_cast<uint8_t>(v & 0xff);
        bytes[2 * i + 1] = static_cast<uint8_t>((v >> 8) & 0xff);
    }
    if (sound == VideoSound::Damaged) {
        // The state is seeded with the frame number, so each damaged packet carries different
        // noise. Each byte takes the low 8 bits of the state after three shift-xor steps.
        uint32_t noise = 2463534242u + static_cast<uint32_t>(n);
        for (uint8_t& b : bytes) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            b = static_cast<uint8_t>(noise);
        }
        // This cuts the damaged packet well short of the 3528 bytes a tone packet has.
        bytes.resize(417);
    }
    if (av_new_packet(e.soundPacket, static_cast<int>(bytes.size())) < 0)
        return false;
    std::copy(bytes.begin(), bytes.end(), e.soundPacket->data);
    e.soundPacket->stream_index = e.soundStream->index;
    // Timestamps are in samples, so frame n starts at n * 1764, which is then rescaled to whatever
    // time base the muxer settled on.
    e.soundPacket->pts = e.soundPacket->dts = static_cast<int64_t>(n) * kSoundPerFrame;
    e.soundPacket->duration = kSoundPerFrame;
    e.soundPacket->flags |= AV_PKT_FLAG_KEY;
    av_packet_rescale_ts(e.soundPacket, AVRational{1, kSoundRate}, e.soundStream->time_base);
    return av_interleaved_write_frame(e.out, e.soundPacket) >= 0;
}

bool addSoundStream(Encoder& e, VideoSound sound)
{
    e.soundStream = avformat_new_stream(e.out, nullptr);
    e.soundPacket = av_packet_alloc();
    if (!e.soundStream || !e.soundPacket)
        return false;
    AVCodecParameters* par = e.soundStream->codecpar;
    par->codec_type = AVMEDIA_TYPE_AUDIO;
    par->sample_rate = kSoundRate;
    // The sound is mono.
    av_channel_layout_default(&par->ch_layout, 1);
    if (sound == VideoSound::Tone) {
        par->codec_id = AV_CODEC_ID_PCM_S16LE;
        par->format = AV_SAMPLE_FMT_S16;
        par->bits_per_coded_sample = 16;
        par->block_align = 2;
        par->bit_rate = kSoundRate * 16;
    } else {
        par->codec_id = AV_CODEC_ID_MP2;
        par->format = AV_SAMPLE_FMT_S16P;
        par->frame_size = 1152;
        par->bit_rate = 128000;
    }
    // This is only a request; writeSound rescales against whatever value the stream holds after
    // the header is written.
    e.soundStream->time_base = AVRational{1, kSoundRate};
    return true;
}

bool writeVideo(const std::string& path, VideoSound sound, std::ostream& log)
{
    Encoder e;
    if (avformat_alloc_output_context2(&e.out, nullptr, "avi", path.c_str()) < 0 || !e.out) {
        log << "video: no AVI writer\n";
        return false;
    }
    const AVCodec* mpeg4 = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!mpeg4) {
        log << "video: no MPEG-4 encoder\n";
        return false;
    }
    // The video stream is created before any sound stream, so it is the first stream in the file.
    e.stream = avformat_new_stream(e.out, nullptr);
    e.codec = avcodec_alloc_context3(mpeg4);
    e.frame = av_frame_alloc();
    e.packet = av_packet_alloc();
    if (!e.stream || !e.codec || !e.frame || !e.packet)
        return false;
    e.codec->width = kWidth;
    e.codec->height = kHeight;
    e.codec->time_base = AVRational{1, kRate};
    e.codec->framerate = AVRational{kRate, 1};
    e.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    // One keyframe per second. With no B-frames, packets leave the encoder in display order, with
    // pts equal to the frame number.
    e.codec->gop_size = kRate;
    e.codec->max_b_frames = 0;
    // Fixed fine quantiser: flat colours stay flat.
    e.codec->flags |= AV_CODEC_FLAG_QSCALE;
    e.codec->global_quality = FF_QP2LAMBDA * 2;
    // This flag has to be set before avcodec_open2, which is when the encoder decides where its
    // headers go.
    if (e.out->oformat->flags & AVFMT_GLOBALHEADER)
        e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(e.codec, mpeg4, nullptr) < 0 || avcodec_parameters_from_context(e.stream->codecpar, e.codec) < 0) {
        log << "video: cannot open the encoder\n";
        return false;
    }
    e.stream->time_base = e.codec->time_base;
    e.stream->avg_frame_rate = e.codec->framerate;
    if (sound != VideoSound::None && !addSoundStream(e, sound)) {
        log << "video: cannot add the sound stream\n";
        return false;
    }
    // The header can only be written once all streams exist, so the sound stream is added before
    // this point.
    if (avio_open(&e.out->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(e.out, nullptr) < 0) {
        log << "video: cannot write " << path << "\n";
        return false;
    }

    e.frame->format = AV_PIX_FMT_YUV420P;
    e.frame->width = kWidth;
    e.frame->height = kHeight;
    if (av_frame_get_buffer(e.frame, 0) < 0)
        return false;
    // Point sampling keeps the block edges sharp; they lie on the 16-pixel grid.
    e.toYuv = sws_getContext(kWidth, kHeight, AV_PIX_FMT_RGB24, kWidth, kHeight, AV_PIX_FMT_YUV420P, SWS_POINT,
                             nullptr, nullptr, nullptr);
    if (!e.toYuv)
        return false;

    std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    for (int n = 0; n < kRate * kSeconds; ++n) {
        const VideoSecond& second = kColourVideoSeconds[n / kRate];
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // The block spans x 80–239 and y 48–127, a 160 × 80 area.
                const bool centre = x >= kBlockLeft && x < kBlockRight && y >= kBlockTop && y < kBlockBottom;
                const testsupport::Rgb& c = centre ? second.centre : second.surround;
                uint8_t* p = &rgb[(static_cast<size_t>(y) * kWidth + x) * 3];
                p[0] = static_cast<uint8_t>(c.r);
                p[1] = static_cast<uint8_t>(c.g);
                p[2] = static_cast<uint8_t>(c.b);
            }
        }
        // The encoder may still hold a reference to the previous frame's buffer; this call gives
        // the frame a buffer it can overwrite.
        if (av_frame_make_writable(e.frame) < 0)
            return false;
        const uint8_t* src[1] = {rgb.data()};
        const int srcStride[1] = {kWidth * 3};
        sws_scale(e.toYuv, src, srcStride, 0, kHeight, e.frame->data, e.frame->linesize);
        e.frame->pts = n;
        e.frame->quality = e.codec->global_quality;
        // Each video frame is followed by its sound packet. av_interleaved_write_frame orders the
        // packets of the two streams in the file.
        if (!e.encode(e.frame) || (sound != VideoSound::None && !writeSound(e, sound, n))) {
            log << "video: encoding failed at frame " << n << "\n";
            return false;
        }
    }
    if (!e.encode(nullptr) || av_write_trailer(e.out) < 0) {
        log << "video: cannot finish " << path << "\n";
        return false;
    }
    return true;
}

}  // namespace

bool writeColourVideo(const std::string& path, VideoSound sound)
{
    // Library messages below error level are muted, so only this file's own failure lines reach
    // the log.
    av_log_set_level(AV_LOG_ERROR);
    return writeVideo(path, sound, std::cerr);
}

}  // namespace playertest
