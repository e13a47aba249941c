/*
 * Reads GSData.Dat (a magic number, a fixed row of file name and gain entries, seven stinger file
 * names and a capped list of random music) and builds the menu clicks, the stingers and one music
 * voice from it through the sound manager. Clicks restart on each call; the music voice is shared
 * by the track switches, the random pick and the fade, and musicId_ tells whether a request can
 * resume it or must rebuild it. A fade only advances while update(dt) is called each frame.
 */
#include "core/GlobalSounds.h"

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "core/BinaryIO.h"
#include "core/RandomGenerator.h"
#include "core/Utilities.h"
#include "platform/Platform.h"

const char* const GlobalSounds::kDataFile = "../../Data/System/GSData.Dat";

namespace {

// An optional file name counts as absent when it is "" or " ".
bool isAbsent(const std::string& name) { return name.empty() || name == " "; }

// A silent game must not pass unnoticed: the one line says which file is at fault.
void reportUnusable(const std::string& what)
{
    platform::showWarning(std::string("Global sounds ") + what + ": " + GlobalSounds::kDataFile +
                          "; no menu sounds or music");
}

bool readEntry(BinaryReader& in, GlobalSoundEntry& entry)
{
    entry.fileName = readBinString(in);
    return in.readF32(entry.gain);
}

}  // namespace

// The generator is seeded before loadData and is used only by pickRandomMusic.
GlobalSounds::GlobalSounds(audio::SoundManager* soundManager)
    : soundManager_(soundManager), random_(std::make_unique<RandomGenerator>())
{
    random_->seed(chooseSeed());
    loadData();
}

GlobalSounds::~GlobalSounds()
{
    // Handles are only ever made through soundManager_, so without one there is nothing to
    // destroy.
    if (soundManager_) {
        for (audio::Sound* sound : {acceptClick_, backClick_, moveClick_, warningClick_, killStinger_,
                                    comboStinger_, waveStinger_, pickStinger_, missionStinger_, redStinger_,
                                    greenStinger_, musicVoice_})
            soundManager_->destroySound(sound);
    }
}

void GlobalSounds::loadData()
{
    BinaryReader in;
    if (!in.open(kDataFile)) {
        reportUnusable("missing or unreadable");
        return;
    }
    uint32_t magic = 0;
    // Any mismatch leaves every handle null, so each play call later does nothing.
    if (!in.readU32(magic) || magic != kMagic) {
        reportUnusable("damaged");
        return;
    }

    // Read everything first: a damaged file leaves every sound out rather than half of them.
    GlobalSoundEntry entries[kEntryCount];
    for (GlobalSoundEntry& e : entries) {
        readEntry(in, e);
        // A stored gain of 0 reads as full gain 1.
        if (e.gain == 0.0f)
            e.gain = 1.0f;
    }
    std::string stingers[kStingerCount];
    for (std::string& s : stingers)
        s = readBinString(in);
    uint32_t count = 0;
    in.readCount(count, kMaxRandomMusic);
    // After a failed count read the list stays empty instead of sizing itself from an unchecked
    // value; the reads' results are judged together through in.ok() below.
    std::vector<GlobalSoundEntry> randomMusic(in.ok() ? count : 0);
    for (GlobalSoundEntry& e : randomMusic)
        readEntry(in, e);
    if (!in.ok()) {
        reportUnusable("damaged");
        return;
    }

    // Members are only filled once the whole file has read cleanly.
    for (int i = 0; i < kEntryCount; ++i)
        entries_[i] = entries[i];
    randomMusic_.swap(randomMusic);

    // Entries 0 to 3 are the clicks and entry 4 the looping, streamed start music; entries 5, 6, 7
    // and 15 serve the numbered tracks.
    acceptClick_ = makeSound("gs_acptC", entries_[0], false, false);
    moveClick_ = makeSound("gs_moveC", entries_[2], false, false);
    backClick_ = makeSound("gs_backC", entries_[1], false, false);
    warningClick_ = makeSound("gs_warnC", entries_[3], false, false);
    musicVoice_ = makeSound("gs_globalM", entries_[4], true, true);

    // The stingers keep the sound library's default gain.
    const char* const names[kStingerCount] = {"gs_EffKill", "gs_EffCombo", "gs_EffWave", "gs_EffPick",
                                              "gs_EffMission", "gs_EffCRed", "gs_EffCGreen"};
    audio::Sound** handles[kStingerCount] = {&killStinger_, &comboStinger_, &waveStinger_, &pickStinger_,
                                             &missionStinger_, &redStinger_, &greenStinger_};
    for (int i = 0; i < kStingerCount; ++i)
        if (soundManager_ && !isAbsent(stingers[i]))
            *handles[i] = soundManager_->createSound(names[i], stingers[i], false, false);
}

audio::Sound* GlobalSounds::makeSound(const char* name, const GlobalSoundEntry& entry, bool loop, bool stream)
{
    if (!soundManager_ || isAbsent(entry.fileName))
        return nullptr;
    audio::Sound* sound = soundManager_->createSound(name, entry.fileName, loop, stream);
    sound->setGain(entry.gain);
    return sound;
}

void GlobalSounds::restart(audio::Sound* sound)
{
    if (!sound)
        return;
    // Stopping first makes a click that is still sounding start again from its beginning.
    sound->stop();
    sound->play();
}

void GlobalSounds::playAccept() { restart(acceptClick_); }
void GlobalSounds::playBack() { restart(backClick_); }
void GlobalSounds::playMove() { restart(moveClick_); }
void GlobalSounds::playWarning() { restart(warningClick_); }
void GlobalSounds::playColourRed() { restart(redStinger_); }

void GlobalSounds::playMusic1() { switchToTrack(1, 5, true); }
void GlobalSounds::playMusic2() { switchToTrack(2, 6, true); }
void GlobalSounds::playMusic3() { switchToTrack(3, 7, false); }
void GlobalSounds::playMusicLast() { switchToTrack(kMusicLast, 15, false); }

void GlobalSounds::switchToTrack(uint32_t id, int entryIndex, bool loop)
{
    // Asking for the track already chosen only resumes the existing voice.
    if (musicId_ == id) {
        if (musicVoice_)
            musicVoice_->play();
        return;
    }
    if (musicVoice_ && soundManager_)
        soundManager_->destroySound(musicVoice_);
    musicVoice_ = nullptr;
    musicId_ = id;
    // The replacement voice is not streamed, unlike the start music built in loadData.
    musicVoice_ = makeSound("gs_globalM", entries_[entryIndex], loop, false);
    if (musicVoice_)
        musicVoice_->play();
}

void GlobalSounds::playRandomMusic()
{
    if (musicVoice_ && soundManager_)
        soundManager_->destroySound(musicVoice_);
    musicVoice_ = nullptr;
    // The id is set even with an empty list, so any later numbered track rebuilds the voice, and
    // each call here draws afresh.
    musicId_ = kMusicRandom;
    if (randomMusic_.empty())
        return;
    musicVoice_ = makeSound("gs_globalM", randomMusic_[pickRandomMusic()], true, false);
    if (musicVoice_)
        musicVoice_->play();
}

uint32_t GlobalSounds::pickRandomMusic()
{
    return pickIndexForDraw(random_->nextUnit(), static_cast<uint32_t>(randomMusic_.size()));
}

uint32_t GlobalSounds::pickIndexForDraw(double r, uint32_t count)
{
    if (count == 0)
        return 0;
    // With count 4 the step is 0.25; r = 0.6 passes the sums 0.25 and 0.5 and stops under 0.75,
    // giving index 2.
    const double step = 1.0 / count;
    double sum = 0.0;
    for (uint32_t i = 0; i < count; ++i) {
        sum += step;
        if (r < sum)
            return i;
    }
    return 0;  // the sum can fall just short of 1
}

void GlobalSounds::fadeOutMusic()
{
    fadeElapsed_ = 0.0f;
    // Without a voice there is nothing to fade, so the fade is switched off.
    if (!musicVoice_) {
        fading_ = false;
        return;
    }
    fading_ = true;
    fadeStartGain_ = musicVoice_->getGain();
    fadeDuration_ = kMusicFadeTime;
}

void GlobalSounds::update(float dt)
{
    if (!fading_)
        return;
    fadeElapsed_ += dt;
    if (!musicVoice_) {
        fading_ = false;
        return;
    }
    // Once past the duration the fade ends.
    if (fadeElapsed_ > fadeDuration_) {
        fading_ = false;  // the voice keeps the last gain the fade gave it
        return;
    }
    // remapLinear gets the range 0 to fadeDuration_, the elapsed time, and the gains
    // fadeStartGain_ and 0, and its result becomes the voice's gain.
    musicVoice_->setGain(remapLinear(0.0f, fadeDuration_, fadeElapsed_, fadeStartGain_, 0.0f));
}
