#pragma once
// A video file decoded with FFmpeg into one dynamic engine texture, its sound (when it has any)
// played through the game's sound layer.
#include <OgreTexture.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace audio {
class Sound;
class SoundManager;
}  // namespace audio

struct AVFrame;
struct AVPacket;

namespace OgreUtils {

// Every failure of the video texture; the message starts with "[DSHOW]".
class DirectShowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct DirectShowData;

// Owns the texture "DirectShowManualTexture" (so at most one exists at a time) and the decoder
// of the loaded movie. The caller drives playback with advance() once per frame.
//
// A movie with a sound stream plays it as a streamed sound of `sounds`, run, paused and stopped
// with the picture; the sound's position is then the movie's clock, which the picture follows.
// Without sounds, a device or a sound stream, or when the stream cannot be decoded (one line in
// the log), the picture plays alone on the clock advance() moves on.
//
// The decoding library's log goes to the engine's log, never to the terminal; a film whose
// decoding fails somewhere (a damaged file) is told once on standard error, naming the file.
class DirectShowMovieTexture {
public:
    static constexpr const char* kTextureName = "DirectShowManualTexture";

    // One picture as it was put on the texture.
    struct ShownFrame {
        int64_t index = 0;        // its place in the movie: its time over the frame duration
        double time = 0.0;        // its time in the movie, in seconds
        double soundTime = -1.0;  // the sound's position then (seconds played), -1 without sound
    };

    // The texture has exactly this size, whatever the movie's own. `sounds` (borrowed, may be
    // null) must outlive the texture.
    DirectShowMovieTexture(int width, int height, audio::SoundManager* sounds = nullptr);
    virtual ~DirectShowMovieTexture();
    DirectShowMovieTexture(const DirectShowMovieTexture&) = delete;
    DirectShowMovieTexture& operator=(const DirectShowMovieTexture&) = delete;

    // Opens the file and its video decoder (releasing a previous movie first), stopped at the
    // start, and clears the texture. Throws DirectShowError. Only regular files are opened (the
    // movie and anything it names), and opening gives up after half a second.
    void loadMovie(const std::string& path);
    void unloadMovie();
    // Without a loaded movie these do nothing.
    void playMovie();
    void pauseMovie();
    void stopMovie();

    // While playing: moves the playback clock on by dt seconds and shows the latest frame due.
    // Decodes a few frames per call at most; a movie that falls behind its clock drops frames
    // up to its next key frame. True once the clock has passed the end of the stream.
    bool advance(float dt);

    Ogre::TexturePtr getMovieTexture() { return texture; }
    // Opaque black in every texel.
    void clearTexture();

    bool isLoaded() const;
    bool isPlaying() const;
    bool hasEnded() const;
    // Seconds of the movie played so far.
    double getPlaybackTime() const;
    int getVideoWidth() const;
    int getVideoHeight() const;
    // Frames decoded since the movie was loaded, shown or not.
    int64_t getFramesDecoded() const;
    double getFrameDuration() const;
    // The pictures shown since the movie was loaded, in order.
    const std::vector<ShownFrame>& getShownFrames() const;

    // The movie's sound while it can play: null without one.
    audio::Sound* getSound() const;
    // Seconds of the sound played so far; -1 without sound.
    double getSoundTime() const;

private:
    enum class Decoded { Frame, Later, NoMore };
    // Decodes the next frame into the pending slot, reading at most packetBudget packets (the
    // budget is used up as they are read): Later when the budget ran out first, NoMore when the
    // stream has no more frames.
    Decoded decodeNextFrame(int& packetBudget);
    // The next packet of the picture (from those read ahead, else from the file): Later when the
    // budget ran out, NoMore at the end of the file.
    Decoded nextVideoPacket(int& packetBudget);
    // Reads one packet of the file: the picture's is kept for later, the sound's decoded.
    void readPacket();
    void openSound();
    // Decodes sound until half a second is ready ahead of what plays, within a packet budget.
    void decodeSoundAhead();
    void decodeSoundPacket(const AVPacket* packet);
    void feedSoundFrame(const AVFrame* frame);
    void finishSound();
    void dropSound(const std::string& reason);
    bool soundLeads() const;
    void showFrame();

    Ogre::TexturePtr texture;
    audio::SoundManager* sounds = nullptr;
    float width = 0.0f;
    float height = 0.0f;
    DirectShowData* dsdata = nullptr;
};

}  // namespace OgreUtils
