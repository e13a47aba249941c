#pragma once
// Sound that arrives while it plays: 16-bit PCM pushed by a producer (the video layer's decoder)
// and taken by a streamed sound as its queue drains.
#include <cstddef>
#include <cstdint>
#include <deque>

namespace audio {

class SoundFeed {
public:
    // 1 or 2 interleaved channels at `rate` sample frames per second.
    SoundFeed(int channels, long rate);

    int channels() const { return channels_; }
    long rate() const { return rate_; }

    // Appends whole frames; ignored once finished.
    void push(const int16_t* samples, size_t frames);
    void pushSilence(size_t frames);
    // Nothing more will be pushed.
    void finish() { finished_ = true; }
    bool finished() const { return finished_; }
    // Finished and every frame taken.
    bool drained() const { return finished_ && samples_.empty(); }
    size_t waitingFrames() const { return samples_.size() / static_cast<size_t>(channels_); }
    // Frames pushed since the feed was made.
    int64_t pushedFrames() const { return pushed_; }

    // Moves up to maxBytes (whole frames) into dst; the bytes moved, 0 when none are waiting.
    long take(char* dst, long maxBytes);

private:
    int channels_;
    long rate_;
    std::deque<int16_t> samples_;
    int64_t pushed_ = 0;
    bool finished_ = false;
};

}  // namespace audio
