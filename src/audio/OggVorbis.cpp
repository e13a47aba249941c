/*
 * Connects vorbisfile to an engine data stream through read, seek and tell callbacks, so that
 * OggDecoder can decode a stream into 16-bit PCM in chunks. A hidden State holds the stream
 * alongside the OggVorbis_File that reads it. Only a successful open makes read, readAll, rewind
 * and totalFrames work, and decodeOggVorbis is open followed by readAll. writeOggVorbis runs the
 * libvorbis encoder: it puts the headers on their own pages, feeds samples in blocks and drains
 * each finished page, marks the end, then hands all the bytes to writeFileAtomically.
 */
#include "audio/OggVorbis.h"

#include "core/BinaryIO.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>
#include <algorithm>

namespace audio {

namespace {

size_t streamRead(void* dst, size_t size, size_t count, void* source)
{
    auto* stream = static_cast<Ogre::DataStream*>(source);
    if (size == 0 || count == 0)
        return 0;
    // Bytes are divided by the item size, so a partial trailing item is not counted: 10 bytes read
    // with size 4 reports 2.
    return stream->read(dst, size * count) / size;
}

int streamSeek(void* source, ogg_int64_t offset, int whence)
{
    auto* stream = static_cast<Ogre::DataStream*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<ogg_int64_t>(stream->tell());
    else if (whence == SEEK_END)
        base = static_cast<ogg_int64_t>(stream->size());
    // For SEEK_SET the base stays 0, so the offset is absolute. A negative target is refused with
    // -1 rather than being cast to a huge size_t.
    const ogg_int64_t target = base + offset;
    if (target < 0)
        return -1;
    stream->seek(static_cast<size_t>(target));
    return 0;
}

long streamTell(void* source)
{
    return static_cast<long>(static_cast<Ogre::DataStream*>(source)->tell());
}

}  // namespace

struct OggDecoder::State {
    Ogre::DataStreamPtr stream;
    OggVorbis_File file{};
};

OggDecoder::OggDecoder() : state_(std::make_unique<State>()) {}

OggDecoder::~OggDecoder()
{
    if (open_)
        ov_clear(&state_->file);
}

bool OggDecoder::open(const Ogre::DataStreamPtr& stream)
{
    if (open_ || !stream)
        return false;
    // The stream is stored before opening so that the raw pointer passed as the datasource lives
    // as long as the file does.
    state_->stream = stream;
    // The close callback is null, so ov_clear leaves the stream alone and State's shared pointer
    // governs its lifetime.
    ov_callbacks callbacks{streamRead, streamSeek, nullptr, streamTell};
    if (ov_open_callbacks(stream.get(), &state_->file, nullptr, 0, callbacks) != 0) {
        state_->stream.reset();
        return false;
    }
    const vorbis_info* info = ov_info(&state_->file, -1);
    // Only mono or stereo with a positive rate is accepted. ov_open_callbacks already succeeded
    // here, so the file must be cleared.
    if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0) {
        ov_clear(&state_->file);
        state_->stream.reset();
        return false;
    }
    channels_ = info->channels;
    rate_ = info->rate;
    open_ = true;
    return true;
}

long OggDecoder::read(char* dst, long maxBytes)
{
    if (!open_)
        return -1;
    const long frameBytes = 2L * channels_;
    // This rounds down to whole frames. For stereo (4-byte frames), 4099 becomes 4096. A request
    // smaller than one frame becomes 0 and returns 0.
    maxBytes -= maxBytes % frameBytes;
    long done = 0;
    while (done < maxBytes) {
        int section = 0;
        // The arguments ask for little-endian (0), 2-byte (2), signed (1) samples.
        const long got = ov_read(&state_->file, dst + done, static_cast<int>(maxBytes - done), 0, 2, 1, &section);
        if (got == OV_HOLE)
            continue;  // a gap in the data: skip it and go on
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

bool OggDecoder::rewind()
{
    return open_ && ov_pcm_seek(&state_->file, 0) == 0;
}

int64_t OggDecoder::totalFrames()
{
    if (!open_)
        return -1;
    const ogg_int64_t frames = ov_pcm_total(&state_->file, -1);
    return frames < 0 ? -1 : static_cast<int64_t>(frames);
}

bool OggDecoder::readAll(std::vector<char>& pcm)
{
    if (!open_)
        return false;
    // Decoding goes into a local vector that is then swapped in, so pcm stays unchanged when a
    // read fails.
    std::vector<char> data;
    std::vector<char> chunk(64 * 1024);
    for (;;) {
        const long got = read(chunk.data(), static_cast<long>(chunk.size()));
        if (got < 0)
            return false;
        if (got == 0)
            break;
        data.insert(data.end(), chunk.begin(), chunk.begin() + got);
    }
    pcm.swap(data);
    return true;
}

bool decodeOggVorbis(const Ogre::DataStreamPtr& stream, std::vector<char>& pcm, int& channels, long& rate)
{
    OggDecoder decoder;
    if (!decoder.open(stream) || !decoder.readAll(pcm))
        return false;
    channels = decoder.channels();
    rate = decoder.rate();
    return true;
}

bool writeOggVorbis(const std::string& path, const std::vector<int16_t>& samples, int channels, long rate,
                    float quality)
{
    if (channels < 1 || channels > 2 || rate <= 0 || samples.size() % static_cast<size_t>(channels) != 0)
        return false;

    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "vantorel");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state os;
    // A fixed serial keeps the generated files identical from build to build.
    ogg_stream_init(&os, 0x56544c31);

    std::vector<uint8_t> out;
    auto appendPage = [&out](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };

    ogg_packet header, headerComment, headerCode;
    // The three header packets are flushed onto pages ahead of any audio page.
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &headerComment);
    ogg_stream_packetin(&os, &headerCode);
    ogg_page page;
    while (ogg_stream_flush(&os, &page) != 0)
        appendPage(page);

    // Each ready block goes through analysis and bitrate management, and every page it completes
    // is appended.
    auto drain = [&]() {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0)
                    appendPage(page);
            }
        }
    };
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    const size_t blockFrames = 4096;
    for (size_t start = 0; start < frames;) {
        const size_t n = std::min(blockFrames, frames - start);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
        for (size_t i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c)
                buffer[c][i] = samples[(start + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)] / 32768.0f;
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        start += n;
        drain();
    }
    // Writing 0 frames marks the end of the stream, so the last drain emits the final packets. The
    // flush then pushes out the last partial page.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&os, &page) != 0)
        appendPage(page);

    // Encoder state is released in the reverse order of its setup, before the file is written.
    ogg_stream_clear(&os);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return writeFileAtomically(path, out.data(), out.size());
}

}  // namespace audio
