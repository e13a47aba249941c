/*
 * Buffers interleaved 16-bit samples in a deque as a producer pushes real or silent frames, and
 * `take` copies whole frames from the front and erases them. `pushed_` counts every frame ever
 * pushed, and `finish` stops further pushes.
 */
#include "audio/SoundFeed.h"

#include <algorithm>
#include <cstring>

namespace audio {

// Any channel count other than 2 becomes 1, and a non-positive rate becomes 44100.
SoundFeed::SoundFeed(int channels, long rate) : channels_(channels == 2 ? 2 : 1), rate_(rate > 0 ? rate : 44100) {}

void SoundFeed::push(const int16_t* samples, size_t frames)
{
    if (finished_ || !samples)
        return;
    samples_.insert(samples_.end(), samples, samples + frames * static_cast<size_t>(channels_));
    pushed_ += static_cast<int64_t>(frames);
}

void SoundFeed::pushSilence(size_t frames)
{
    if (finished_)
        return;
    samples_.insert(samples_.end(), frames * static_cast<size_t>(channels_), int16_t{0});
    pushed_ += static_cast<int64_t>(frames);
}

long SoundFeed::take(char* dst, long maxBytes)
{
    const size_t frameBytes = sizeof(int16_t) * static_cast<size_t>(channels_);
    if (maxBytes <= 0)
        return 0;
    // For stereo, frameBytes is 4, so maxBytes 10 gives 2 frames (8 bytes), or fewer if fewer are
    // waiting.
    const size_t frames = std::min(static_cast<size_t>(maxBytes) / frameBytes, waitingFrames());
    const size_t count = frames * static_cast<size_t>(channels_);
    auto* out = reinterpret_cast<int16_t*>(dst);
    std::copy_n(samples_.begin(), count, out);
    samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(count));
    return static_cast<long>(frames * frameBytes);
}

}  // namespace audio
