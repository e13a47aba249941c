#include "audio/Sound.h"

#include "audio/OggVorbis.h"
#include "audio/SoundFeed.h"
#include "audio/SoundInternal.h"
#include "audio/SoundManager.h"

#include <AL/al.h>
#include <OgreNode.h>

#include <algorithm>
#include <cmath>

namespace audio {

namespace {
const Ogre::String kSoundType = "Sound";
const Ogre::String kListenerType = "SoundListener";
const unsigned kStreamBufferCount = 4;
// A feed's sound: short buffers, so that it starts at once; fifty of them (2 s) ride out frames
// far slower than the longest one the game counts (a quarter second).
const unsigned kFeedBufferCount = 50;
const long kFeedBuffersPerSecond = 25;
// Distances in world units: full gain up to the reference distance, then the inverse law.
const float kReferenceDistance = 10.0f;
const float kMaxDistance = 1000.0f;
const float kMinSoundPitch = 0.01f;
}  // namespace

Sound::Sound(SoundManager* manager, const std::string& name, const std::string& fileName, bool loop, bool stream)
    : Ogre::MovableObject(name), manager_(manager), fileName_(fileName), loop_(loop), stream_(stream)
{
    // Never picked by scene queries or shadows.
    setQueryFlags(0);
    setCastShadows(false);
}

Sound::~Sound()
{
    releaseSource();
    if (streamBuffersMade_)
        alDeleteBuffers(static_cast<ALsizei>(streamBufferCount_), streamBuffers_);
}

bool Sound::hasData() const
{
    return stream_ ? (decoder_ != nullptr || feed_ != nullptr) : buffer_ != nullptr;
}

int Sound::sourceState() const
{
    if (!hasSource_)
        return AL_STOPPED;
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    return state;
}

bool Sound::isPlaying() const
{
    if (state_ != State::Playing || !hasSource_)
        return false;
    const int state = sourceState();
    // A stream that ran dry before its end is refilled and restarted by the next update.
    return state == AL_PLAYING || (stream_ && !streamEnded_);
}

double Sound::lengthSeconds() const
{
    return stream_ ? 0.0 : seconds_ / std::max(pitch_, kMinSoundPitch);
}

bool Sound::isPaused() const { return state_ == State::Paused; }

bool Sound::isStopped() const { return !isPlaying() && !isPaused(); }

void Sound::play()
{
    pausedByManager_ = false;
    if (!hasData())
        return;
    if (state_ == State::Paused && hasSource_) {
        state_ = State::Playing;
        if (stream_)
            refillStream();  // a queue that ran dry before the pause is not played again
        else
            alSourcePlay(source_);
        return;
    }
    ++startCount_;
    if (isPlaying())
        return;
    releaseSource();
    if (startSource()) {
        state_ = State::Playing;
        playOrder_ = manager_->nextPlayOrder();
        manager_->sourceHeld(this);
    } else {
        state_ = State::Stopped;
    }
}

void Sound::pause()
{
    if (isPlaying()) {
        alSourcePause(source_);
        state_ = State::Paused;
    } else if (state_ == State::Playing) {
        stop();  // it had already finished
    }
}

void Sound::stop()
{
    releaseSource();
    state_ = State::Stopped;
    fadeMode_ = Fade::None;
    fade_ = 1.0f;
    pausedByManager_ = false;
}

void Sound::stopSmoothly()
{
    if (!hasSource_ || stream_ || sourceState() != AL_PLAYING || !(getEffectiveGain() > 0.0f)) {
        stop();
        return;
    }
    // The source plays on at gain 0 (the device ramps the gain down) until the manager frees it.
    alSourcef(source_, AL_GAIN, 0.0f);
    const unsigned source = source_;
    hasSource_ = false;
    manager_->sourceDropped(this);
    manager_->releaseSourceLater(source);
    state_ = State::Stopped;
    fadeMode_ = Fade::None;
    fade_ = 1.0f;
    pausedByManager_ = false;
}

void Sound::setGain(float gain)
{
    gain_ = (gain > 0.0f && std::isfinite(gain)) ? gain : 0.0f;
    applyGain();
}

void Sound::setPitch(float pitch)
{
    if (!std::isfinite(pitch))
        return;
    pitch_ = pitch;
    if (hasSource_) {
        alSourcef(source_, AL_PITCH, pitch_ > kMinSoundPitch ? pitch_ : kMinSoundPitch);
        manager_->heldEndUnknown(this);
    }
}

void Sound::setLoop(bool loop)
{
    loop_ = loop;
    // Streams loop by rewinding their decoder.
    if (hasSource_ && !stream_) {
        alSourcei(source_, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
        manager_->heldEndUnknown(this);
    }
}

void Sound::fadeIn(float seconds)
{
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) {
        fadeMode_ = Fade::None;
        fade_ = 1.0f;
        applyGain();
        play();
        return;
    }
    if (!isPlaying())
        fade_ = 0.0f;
    fadeMode_ = Fade::In;
    fadeTime_ = seconds;
    applyGain();
    play();
    if (!isPlaying()) {
        fadeMode_ = Fade::None;
        fade_ = 1.0f;
        manager_->heldGainChanged(this);
    }
}

void Sound::fadeOut(float seconds)
{
    if (!isPlaying() || !(seconds > 0.0f) || !std::isfinite(seconds)) {
        stop();
        return;
    }
    fadeMode_ = Fade::Out;
    fadeTime_ = seconds;
}

void Sound::update(float dt)
{
    if (state_ == State::Playing && fadeMode_ != Fade::None) {
        const float step = dt / fadeTime_;
        if (fadeMode_ == Fade::In) {
            fade_ += step;
            if (fade_ >= 1.0f) {
                fade_ = 1.0f;
                fadeMode_ = Fade::None;
            }
        } else {
            fade_ -= step;
            if (fade_ <= 0.0f) {
                stop();
                return;
            }
        }
        applyGain();
    }
    if (!hasSource_)
        return;
    if (stream_)
        refillStream();
    if (state_ == State::Playing && !isPlaying()) {
        // Finished: the source goes back to the pool.
        releaseSource();
        state_ = State::Stopped;
        fadeMode_ = Fade::None;
        fade_ = 1.0f;
        return;
    }
    applyPosition();
}

void Sound::applyGain()
{
    if (!hasSource_)
        return;
    alSourcef(source_, AL_GAIN, gain_ * fade_);
    manager_->heldGainChanged(this);
}

void Sound::applyPosition()
{
    if (!hasSource_)
        return;
    if (isAttached()) {
        const Ogre::Vector3 p = worldPlaceOf(*getParentNode()).position;
        alSourcei(source_, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(source_, AL_POSITION, p.x, p.y, p.z);
    } else {
        alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source_, AL_POSITION, 0, 0, 0);
    }
}

bool Sound::startSource()
{
    unsigned source = 0;
    if (!manager_->acquireSource(this, source))
        return false;
    source_ = source;
    hasSource_ = true;
    alSourcef(source_, AL_REFERENCE_DISTANCE, kReferenceDistance);
    alSourcef(source_, AL_MAX_DISTANCE, kMaxDistance);
    alSourcef(source_, AL_ROLLOFF_FACTOR, 1.0f);
    alSourcef(source_, AL_PITCH, pitch_ > kMinSoundPitch ? pitch_ : kMinSoundPitch);
    applyGain();
    applyPosition();
    if (stream_) {
        alSourcei(source_, AL_LOOPING, AL_FALSE);
        if (!streamBuffersMade_) {
            const unsigned count = feed_ ? kFeedBufferCount : kStreamBufferCount;
            alGetError();
            alGenBuffers(static_cast<ALsizei>(count), streamBuffers_);
            if (alGetError() != AL_NO_ERROR) {
                releaseSource();
                return false;
            }
            streamBuffersMade_ = true;
            streamBufferCount_ = count;
            const long rate = feed_ ? feed_->rate() : decoder_->rate();
            const int channels = feed_ ? feed_->channels() : decoder_->channels();
            streamRate_ = rate;
            streamFormat_ = channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
            // A file: half a second per buffer keeps two seconds queued ahead.
            const long perSecond = feed_ ? kFeedBuffersPerSecond : 2;
            streamChunkBytes_ = std::max(1L, rate / perSecond) * channels * 2;
        }
        if (decoder_)
            decoder_->rewind();
        streamEnded_ = false;
        unqueuedFrames_ = 0;
        queuedFrames_ = 0;
        idleBuffers_.assign(streamBuffers_, streamBuffers_ + streamBufferCount_);
        const bool queued = queueIdleBuffers();
        // A feed may have nothing yet: its sound waits for it, holding the source.
        if (!queued && !feed_) {
            releaseSource();
            return false;
        }
        if (!queued)
            return true;
    } else {
        alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer_->id));
        alSourcei(source_, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
    }
    alSourcePlay(source_);
    return true;
}

void Sound::releaseSource()
{
    if (!hasSource_)
        return;
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    idleBuffers_.clear();
    queuedFrames_ = 0;
    hasSource_ = false;
    manager_->sourceDropped(this);
    manager_->releaseSource(source_);
}

bool Sound::fillStreamBuffer(unsigned buffer)
{
    if (streamEnded_)
        return false;
    std::vector<char> pcm(static_cast<size_t>(streamChunkBytes_));
    long got = 0;
    if (feed_) {
        got = feed_->take(pcm.data(), streamChunkBytes_);
        if (got == 0) {
            // Empty for now; at its end once its producer said so.
            streamEnded_ = feed_->drained();
            return false;
        }
    } else {
        got = decoder_->read(pcm.data(), streamChunkBytes_);
        if (got == 0 && loop_ && decoder_->rewind())
            got = decoder_->read(pcm.data(), streamChunkBytes_);
    }
    if (got <= 0) {
        streamEnded_ = true;
        return false;
    }
    alBufferData(buffer, static_cast<ALenum>(streamFormat_), pcm.data(), static_cast<ALsizei>(got),
                 static_cast<ALsizei>(streamRate_));
    return true;
}

int64_t Sound::bufferFrames(unsigned buffer) const
{
    ALint bytes = 0, channels = 1, bits = 16;
    alGetBufferi(buffer, AL_SIZE, &bytes);
    alGetBufferi(buffer, AL_CHANNELS, &channels);
    alGetBufferi(buffer, AL_BITS, &bits);
    const int64_t frameBytes = std::max(1, channels) * std::max(8, bits) / 8;
    return bytes / frameBytes;
}

bool Sound::queueIdleBuffers()
{
    bool any = false;
    while (!idleBuffers_.empty() && fillStreamBuffer(idleBuffers_.back())) {
        ALuint buffer = idleBuffers_.back();
        idleBuffers_.pop_back();
        alSourceQueueBuffers(source_, 1, &buffer);
        queuedFrames_ += bufferFrames(buffer);
        any = true;
    }
    return any;
}

void Sound::unqueueBuffers(int count)
{
    while (count-- > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source_, 1, &buffer);
        const int64_t frames = bufferFrames(buffer);
        unqueuedFrames_ += frames;
        queuedFrames_ -= frames;
        idleBuffers_.push_back(buffer);
    }
}

void Sound::refillStream()
{
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    unqueueBuffers(processed);
    // The device counts every buffer on a stopped source as played, even one queued after it
    // stopped: a source that ran dry gets new buffers only as it starts again.
    ALint waiting = 0;
    alGetSourcei(source_, AL_BUFFERS_QUEUED, &waiting);
    if (sourceState() == AL_STOPPED) {
        unqueueBuffers(waiting);  // it played them since the count
        waiting = 0;
        if (state_ != State::Playing)
            return;
    }
    queueIdleBuffers();
    // A stream resumed with its end already queued plays on too.
    if (state_ != State::Playing)
        return;
    ALint queued = 0;
    alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
    const int state = sourceState();
    if (state == AL_STOPPED) {
        // It ran dry just now: it has played those it had before the new ones came.
        unqueueBuffers(waiting);
        queued -= waiting;
    }
    // Resumed, or it ran dry between two updates, or its feed had nothing yet.
    if (queued > 0 && state != AL_PLAYING)
        alSourcePlay(source_);
}

int64_t Sound::getPlayedFrames() const
{
    if (!hasSource_)
        return unqueuedFrames_;
    if (!stream_) {
        // A loaded sound: where the device stands in its one buffer.
        ALint offset = 0;
        alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
        return offset;
    }
    const int state = sourceState();
    // A source that ran dry has played its whole queue (its offset is back at 0).
    if (state == AL_STOPPED)
        return unqueuedFrames_ + queuedFrames_;
    if (state == AL_INITIAL)
        return unqueuedFrames_;
    ALint offset = 0;
    alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
    return unqueuedFrames_ + offset;
}

bool Sound::isSounding() const { return state_ == State::Playing && sourceState() == AL_PLAYING; }

const Ogre::String& Sound::getMovableType() const { return kSoundType; }

const Ogre::AxisAlignedBox& Sound::getBoundingBox() const { return Ogre::AxisAlignedBox::BOX_NULL; }

Listener::Listener() : Ogre::MovableObject("SoundListener")
{
    setQueryFlags(0);
    setCastShadows(false);
}

const Ogre::String& Listener::getMovableType() const { return kListenerType; }

const Ogre::AxisAlignedBox& Listener::getBoundingBox() const { return Ogre::AxisAlignedBox::BOX_NULL; }

}  // namespace audio
