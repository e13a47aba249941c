// Makes the sounds of the effects and reactors (Data/Effects, Data/Reactor): blasts, impacts,
// whooshes and seamless loops synthesised from filtered noise and tones, written as Ogg Vorbis
// into Data/Sounds at the one level of SoundLevel.h. Remade only when the generator's version
// changes or a file is missing.
#include "BuildStep.h"

#include "SoundLevel.h"

#include "core/BinaryIO.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// This path is relative to the working directory, and both the sounds and the stamp file go there.
const char* const kSoundDir = "../../Data/Sounds";
const char* const kStampName = "generated_fx.txt";
// This text is compared with the stamp file's first line. Every sound is remade only when they
// differ or a file is missing, so changing any recipe below needs this text changed too.
const char* const kStamp = "vantorel effect sound generator 4";
// Every second in start, length and loop arguments is 22050 samples; the same rate is passed to
// the Ogg writer.
constexpr long kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// A mono buffer of doubles, silent at first. noise and tone add into it rather than overwrite, so
// layers may overlap; makeLoop may shorten it.
class Wave {
public:
    // The sample count truncates: 0.7 s gives 15435 samples.
    explicit Wave(double seconds) : s_(static_cast<size_t>(seconds * kRate), 0.0) {}

    size_t size() const { return s_.size(); }

    // Noise through a one-pole low-pass whose brightness glides from b0 to b1, under an envelope
    // that rises over `attack` and then decays exponentially (decay <= 0: held).
    void noise(double start, double length, double amp, double attack, double decay, double b0, double b1)
    {
        // The two filter states start at zero on each call, so every layer starts from rest.
        double low = 0, lower = 0;
        forSpan(start, length, [&](size_t i, double t) {
            // Brightness moves linearly over the span's own time. For b0 0.35 and b1 0.15 over 1.5
            // s, b is 0.25 at 0.75 s.
            const double b = b0 + (b1 - b0) * t / length;
            // In this one-pole low-pass, b is the share of the gap to the new sample taken each
            // step. A b near 1 passes almost white noise, and a small b leaves a dull rumble.
            low += b * (white() - low);
            lower += b * (low - lower);  // two poles: a darker rumble for small b
            // Below 0.2 the twice-filtered signal is used, doubled to win back level. A glide
            // across 0.2 switches source in mid-span.
            s_[i] += amp * envelope(t, length, attack, decay) * (b < 0.2 ? lower * 2 : low);
        });
    }

    // A sine gliding from f0 to f1, with vibrato (depth in Hz at rate vr) and the same envelope.
    void tone(double start, double length, double f0, double f1, double amp, double attack, double decay,
              double vibratoHz = 0, double vibratoRate = 0, int harmonics = 1)
    {
        // Phase is summed per sample rather than taken as f·t, so a gliding or vibrating frequency
        // never jumps.
        double phase = 0;
        forSpan(start, length, [&](size_t i, double t) {
            // For f0 900, f1 140 and length 0.8, at t 0.4 the frequency is 520 Hz before vibrato
            // is added.
            const double f = f0 + (f1 - f0) * t / length + vibratoHz * std::sin(2 * kPi * vibratoRate * t);
            phase += 2 * kPi * f / kRate;
            double v = 0;
            // Harmonic k is added at 1/k of the fundamental's level, a sawtooth-like series;
            // harmonics 1 gives a plain sine.
            for (int k = 1; k <= harmonics; ++k)
                v += std::sin(k * phase) / k;
            s_[i] += amp * envelope(t, length, attack, decay) * v;
        });
    }

    // Loops: the last `seconds` are faded into the start, then cut off, so the end meets the start.
    void makeLoop(double seconds)
    {
        // Nothing happens when the overlap is zero samples or at least half the buffer, so the
        // faded head never reaches the tail it blends with.
        const size_t n = static_cast<size_t>(seconds * kRate);
        if (n == 0 || n * 2 >= s_.size())
            return;
        // For a 4.5 s wind with a 0.5 s loop, the buffer holds 99225 samples, n is 11025 and keep
        // is 88200 (4.0 s).
        const size_t keep = s_.size() - n;
        for (size_t i = 0; i < n; ++i) {
            const double w = double(i) / n;
            // At i 0 the head takes the sample at keep, the one just after the new end. Playback
            // that wraps from keep-1 to 0 therefore continues the original signal, and by i n the
            // head is its own again.
            s_[i] = s_[i] * w + s_[keep + i] * (1 - w);
        }
        s_.resize(keep);
    }

    const std::vector<double>& samples() const { return s_; }

private:
    template <class Fn>
    void forSpan(double start, double length, Fn&& fn)
    {
        // Start and length truncate to sample indices. Samples past the buffer's end are dropped,
        // and then the release fade is lost with them.
        const size_t first = static_cast<size_t>(start * kRate);
        const size_t count = static_cast<size_t>(length * kRate);
        for (size_t i = 0; i < count && first + i < s_.size(); ++i)
            fn(first + i, double(i) / kRate);
    }
    // The envelope rises linearly to 1 over attack, is multiplied by exp(-t/decay), and falls
    // linearly to 0 over the last min(20 ms, length/4). A 0.04 s span has a 10 ms release.
    static double envelope(double t, double length, double attack, double decay)
    {
        // An attack of zero or less starts at full level at once.
        double e = attack > 0 ? std::min(1.0, t / attack) : 1.0;
        if (decay > 0)
            e *= std::exp(-t / decay);
        const double release = std::min(0.02, length / 4);
        if (t > length - release)
            e *= (length - t) / release;
        return e;
    }
    double white()
    {
        // This is a 32-bit linear congruential step whose wrap comes from unsigned overflow. Its
        // top 24 bits are scaled into [-1, 1).
        seed_ = seed_ * 1664525u + 1013904223u;
        return (seed_ >> 8) / double(1u << 24) * 2.0 - 1.0;
    }

    std::vector<double> s_;
    // Each Wave starts from the same seed, so every build makes the same samples. All noise calls
    // in one Wave share one stream, so reordering them changes the noise.
    uint32_t seed_ = 20261210u;
};

// A blast: a thump, a crack of bright noise and a rumbling tail; bigger blasts are longer and darker.
Wave blast(double seconds, double thumpHz, double brightness)
{
    Wave w(seconds);
    // The thump glides down to 35% of thumpHz over at most 0.5 s.
    w.tone(0.0, std::min(0.5, seconds), thumpHz, thumpHz * 0.35, 0.9, 0.002, 0.12);
    // The crack is noise over the first 0.12 s, darkening from brightness to half of it.
    w.noise(0.0, 0.12, 0.7, 0.001, 0.04, brightness, brightness * 0.5);
    // The tail spans the whole blast, darkening from half the brightness to 0.05, with a decay
    // constant of 30% of the length: 0.54 s for blast(1.8, 80, 0.5).
    w.noise(0.0, seconds, 0.8, 0.005, seconds * 0.3, brightness * 0.5, 0.05);
    return w;
}

// Pairs an output name with a recipe that is run only when the files are remade.
struct SoundFile {
    const char* name;
    std::function<std::vector<double>()> make;
};

// Each lambda builds its Wave anew when called, so recipes share no state.
std::vector<SoundFile> soundFiles()
{
    return {
        {"exp_small.ogg", [] { return blast(0.7, 140, 0.7).samples(); }},
        {"exp_medium.ogg", [] { return blast(1.1, 110, 0.6).samples(); }},
        {"exp_large.ogg", [] { return blast(1.8, 80, 0.5).samples(); }},
        {"exp_vehicle.ogg",
         [] {
             Wave w = blast(2.0, 90, 0.55);
             w.noise(0.25, 0.6, 0.3, 0.01, 0.15, 0.9, 0.6);  // a second pop: the ammunition
             w.tone(0.3, 0.5, 900, 300, 0.08, 0.005, 0.1, 0, 0, 3);
             return w.samples();
         }},
        {"exp_air.ogg",
         [] {
             Wave w = blast(1.6, 120, 0.65);
             w.noise(0.1, 1.4, 0.25, 0.2, 0.5, 0.3, 0.05);  // wreckage whistling down
             return w.samples();
         }},
        {"exp_ovni_small.ogg",
         [] {
             Wave w(0.7);
             w.tone(0.0, 0.6, 1400, 200, 0.5, 0.002, 0.15, 40, 25, 2);
             w.noise(0.0, 0.3, 0.4, 0.001, 0.06, 0.8, 0.4);
             return w.samples();
         }},
        {"exp_ovni_large.ogg",
         [] {
             Wave w(1.6);
             w.tone(0.0, 1.5, 900, 60, 0.6, 0.003, 0.4, 60, 18, 3);
             w.tone(0.0, 0.8, 2200, 400, 0.2, 0.002, 0.2, 80, 31);
             w.noise(0.0, 1.2, 0.5, 0.002, 0.3, 0.6, 0.05);
             return w.samples();
         }},
        {"impact_metal.ogg",
         [] {
             Wave w(0.35);
             w.noise(0.0, 0.05, 0.6, 0.0005, 0.01, 0.95, 0.9);
             for (double f : {1870.0, 2730.0, 4110.0})
                 w.tone(0.0, 0.35, f, f * 0.98, 0.2, 0.0005, 0.07);
             return w.samples();
         }},
        {"ricochet.ogg",
         [] {
             Wave w(0.5);
             w.noise(0.0, 0.04, 0.5, 0.0005, 0.01, 0.95, 0.9);
             w.tone(0.01, 0.45, 3200, 1400, 0.4, 0.002, 0.15, 30, 40);
             return w.samples();
         }},
        {"napalm.ogg",
         [] {
             Wave w(1.5);
             w.noise(0.0, 1.5, 0.8, 0.05, 0.6, 0.35, 0.15);
             w.tone(0.0, 0.6, 70, 45, 0.5, 0.01, 0.25);
             return w.samples();
         }},
        {"pickup.ogg",
         [] {
             Wave w(0.45);
             w.tone(0.0, 0.2, 660, 990, 0.4, 0.003, 0.1, 0, 0, 2);
             w.tone(0.1, 0.3, 990, 1320, 0.35, 0.003, 0.12, 0, 0, 2);
             return w.samples();
         }},
        {"dash.ogg",
         [] {
             Wave w(0.6);
             w.noise(0.0, 0.6, 0.8, 0.03, 0.25, 0.25, 0.7);
             w.tone(0.0, 0.5, 160, 320, 0.3, 0.02, 0.2, 0, 0, 3);
             return w.samples();
         }},
        {"thruster.ogg",
         [] {
             Wave w(0.5);
             // A decay of 0 holds the level, so the noise stays steady until the final release.
             w.noise(0.0, 0.5, 0.8, 0.02, 0.0, 0.4, 0.3);
             w.tone(0.0, 0.5, 110, 140, 0.3, 0.02, 0.0, 0, 0, 4);
             return w.samples();
         }},
        {"warp_in.ogg",
         [] {
             Wave w(0.9);
             w.tone(0.0, 0.8, 200, 1600, 0.5, 0.05, 0.0, 20, 12, 2);
             w.noise(0.5, 0.4, 0.3, 0.002, 0.1, 0.9, 0.5);
             return w.samples();
         }},
        {"warp_out.ogg",
         [] {
             Wave w(0.7);
             w.tone(0.0, 0.7, 1600, 150, 0.5, 0.005, 0.3, 20, 12, 2);
             return w.samples();
         }},
        // Shots: firing, launching and the warheads' impacts.
        {"shot_cannon.ogg",
         [] {
             Wave w(0.45);
             w.noise(0.0, 0.06, 0.9, 0.0005, 0.02, 0.95, 0.7);
             w.tone(0.0, 0.3, 180, 70, 0.6, 0.001, 0.07);
             w.noise(0.02, 0.4, 0.35, 0.003, 0.1, 0.4, 0.1);
             return w.samples();
         }},
        {"shot_autocannon.ogg",
         [] {
             Wave w(0.2);
             w.noise(0.0, 0.04, 0.8, 0.0005, 0.015, 0.9, 0.7);
             w.tone(0.0, 0.12, 260, 120, 0.4, 0.001, 0.04);
             return w.samples();
         }},
        {"shot_twin.ogg",
         [] {
             Wave w(0.35);
             w.noise(0.0, 0.05, 0.8, 0.0005, 0.02, 0.9, 0.6);
             w.tone(0.0, 0.2, 210, 90, 0.5, 0.001, 0.06);
             return w.samples();
         }},
        {"shot_plasma.ogg",
         [] {
             Wave w(0.9);
             w.tone(0.0, 0.8, 900, 140, 0.6, 0.002, 0.3, 30, 8, 2);
             w.noise(0.0, 0.3, 0.4, 0.001, 0.08, 0.7, 0.4);
             return w.samples();
         }},
        {"shot_mortar.ogg",
         [] {
             Wave w(0.8);
             w.tone(0.0, 0.5, 95, 40, 0.9, 0.002, 0.15);
             w.noise(0.0, 0.7, 0.5, 0.004, 0.2, 0.35, 0.05);
             return w.samples();
         }},
        {"shell_whistle.ogg",
         [] {
             Wave w(3.0);
             w.tone(0.0, 3.0, 1900, 1750, 0.5, 0.0, 0.0, 25, 5);
             w.noise(0.0, 3.0, 0.1, 0.0, 0.0, 0.6, 0.6);
             // The 3.0 s whistle holds 66150 samples; a 0.4 s overlap is 8820 samples, leaving
             // 57330 (2.6 s).
             w.makeLoop(0.4);
             return w.samples();
         }},
        {"launch_rocket.ogg",
         [] {
             Wave w(0.9);
             w.noise(0.0, 0.9, 0.9, 0.01, 0.35, 0.8, 0.3);
             w.tone(0.0, 0.6, 120, 260, 0.3, 0.01, 0.2, 0, 0, 3);
             return w.samples();
         }},
        {"launch_missile.ogg",
         [] {
             Wave w(1.1);
             w.noise(0.0, 0.15, 0.6, 0.001, 0.05, 0.9, 0.6);
             w.noise(0.05, 1.0, 0.8, 0.05, 0.45, 0.6, 0.3);
             w.tone(0.05, 0.9, 300, 700, 0.2, 0.05, 0.3, 0, 0, 2);
             return w.samples();
         }},
        {"missile_seek.ogg",
         [] {
             Wave w(1.2);
             // There are six beeps 0.2 s apart, each 0.08 s long; the last ends at 1.08 s, before
             // the 1.15 s cut that makeLoop(0.05) makes.
             for (int k = 0; k < 6; ++k)  // the seeker's beeps over the motor's hiss
                 w.tone(0.2 * k, 0.08, 1760, 1760, 0.35, 0.003, 0.0);
             w.noise(0.0, 1.2, 0.3, 0.0, 0.0, 0.5, 0.5);
             w.makeLoop(0.05);
             return w.samples();
         }},
        {"launch_canister.ogg",
         [] {
             Wave w(0.6);
             w.tone(0.0, 0.3, 220, 90, 0.7, 0.001, 0.08, 0, 0, 2);
             w.noise(0.0, 0.5, 0.6, 0.002, 0.12, 0.6, 0.2);
             return w.samples();
         }},
        {"impact_explosive.ogg", [] { return blast(1.2, 100, 0.65).samples(); }},
        {"canister_open.ogg",
         [] {
             Wave w(0.9);
             w.noise(0.0, 0.05, 0.7, 0.0005, 0.015, 0.95, 0.9);
             for (int k = 0; k < 5; ++k)  // the bomblets spilling out
                 w.noise(0.08 + 0.11 * k, 0.05, 0.4, 0.001, 0.02, 0.8, 0.6);
             w.tone(0.0, 0.4, 600, 250, 0.3, 0.002, 0.1);
             return w.samples();
         }},
        // Loops: steady sounds, their ends crossfaded into their starts.
        {"wind_loop.ogg",
         [] {
             Wave w(4.5);
             w.noise(0.0, 4.5, 0.5, 0.0, 0.0, 0.03, 0.08);
             w.noise(0.0, 4.5, 0.3, 0.0, 0.0, 0.12, 0.04);
             w.makeLoop(0.5);
             return w.samples();
         }},
        {"arc_loop.ogg",
         [] {
             Wave w(2.0);
             w.tone(0.0, 2.0, 120, 120, 0.4, 0.0, 0.0, 0, 0, 3);
             w.noise(0.0, 2.0, 0.35, 0.0, 0.0, 0.7, 0.5);
             w.makeLoop(0.3);
             return w.samples();
         }},
        {"arc_crackle.ogg",
         [] {
             Wave w(2.5);
             for (int k = 0; k < 12; ++k)  // snaps of the sparks over a faint buzz
                 w.noise(0.2 * k, 0.03, 0.5, 0.0005, 0.01, 0.95, 0.8);
             w.tone(0.0, 2.5, 240, 240, 0.1, 0.0, 0.0);
             w.makeLoop(0.3);
             return w.samples();
         }},
        {"fire_loop.ogg",
         [] {
             Wave w(3.5);
             w.noise(0.0, 3.5, 0.6, 0.0, 0.0, 0.08, 0.08);
             for (int k = 0; k < 24; ++k)  // crackles
                 w.noise(0.1 + 0.13 * k + 0.05 * std::sin(k * 7.0), 0.03, 0.5, 0.0005, 0.008, 0.9, 0.9);
             w.makeLoop(0.3);
             return w.samples();
         }},
        {"engine_loop.ogg",
         [] {
             Wave w(2.5);
             w.tone(0.0, 2.5, 55, 55, 0.6, 0.0, 0.0, 1.5, 6, 6);
             w.tone(0.0, 2.5, 110, 110, 0.2, 0.0, 0.0, 2, 6, 3);
             w.noise(0.0, 2.5, 0.15, 0.0, 0.0, 0.1, 0.1);
             w.makeLoop(0.3);
             return w.samples();
         }},
        {"rocket_motor.ogg",
         [] {
             Wave w(2.5);
             w.noise(0.0, 2.5, 0.7, 0.0, 0.0, 0.5, 0.5);
             w.noise(0.0, 2.5, 0.4, 0.0, 0.0, 0.1, 0.1);
             w.makeLoop(0.3);
             return w.samples();
         }},
        {"ovni_drone.ogg",
         [] {
             Wave w(3.0);
             w.tone(0.0, 3.0, 48, 48, 0.6, 0.0, 0.0, 0.8, 0.7, 5);
             w.tone(0.0, 3.0, 72.5, 72.5, 0.3, 0.0, 0.0, 0.6, 0.9, 3);
             w.makeLoop(0.5);
             return w.samples();
         }},
        {"ovni_hum.ogg",
         [] {
             Wave w(2.0);
             w.tone(0.0, 2.0, 220, 220, 0.4, 0.0, 0.0, 3, 2.5, 2);
             w.tone(0.0, 2.0, 330, 330, 0.2, 0.0, 0.0, 2, 3.5);
             w.makeLoop(0.4);
             return w.samples();
         }},
    };
}

// The ground vehicles' own sounds: engines (loops), crashes into walls and the jump-dash.
std::vector<SoundFile> vehicleSoundFiles()
{
    // These recipes are appended after the effect sounds and share their stamp and output
    // directory.
    return {
        {"abrams_engine.ogg",
         [] {
             Wave w(3.0);
             // Attack and decay of 0 hold full level, so only the vibrato moves this loop.
             w.tone(0.0, 3.0, 42, 42, 0.6, 0.0, 0.0, 1.2, 7, 7);  // the diesel's beat
             w.tone(0.0, 3.0, 84, 84, 0.25, 0.0, 0.0, 2, 7, 3);
             w.tone(0.0, 3.0, 760, 760, 0.04, 0.0, 0.0, 6, 0.5);  // the turbine's whine
             w.noise(0.0, 3.0, 0.2, 0.0, 0.0, 0.08, 0.08);
             w.makeLoop(0.4);
             return w.samples();
         }},
        {"marauder_engine.ogg",
         [] {
             Wave w(2.5);
             w.tone(0.0, 2.5, 68, 68, 0.55, 0.0, 0.0, 2.5, 11, 5);
             w.tone(0.0, 2.5, 136, 136, 0.2, 0.0, 0.0, 3, 11, 2);
             w.noise(0.0, 2.5, 0.25, 0.0, 0.0, 0.15, 0.15);
             w.makeLoop(0.3);
             return w.samples();
         }},
        {"abrams_crash.ogg",
         [] {
             Wave w = blast(1.0, 85, 0.45);
             for (double f : {310.0, 587.0, 1130.0})  // the hull ringing
                 w.tone(0.0, 0.9, f, f * 0.97, 0.18, 0.001, 0.25);
             w.noise(0.05, 0.4, 0.3, 0.002, 0.1, 0.7, 0.3);  // scraping
             return w.samples();
         }},
        {"marauder_crash.ogg",
         [] {
             Wave w = blast(0.7, 120, 0.55);
             for (double f : {480.0, 905.0, 1610.0})
                 w.tone(0.0, 0.6, f, f * 0.96, 0.16, 0.001, 0.15);
             return w.samples();
         }},
        {"abrams_dash.ogg",
         [] {
             Wave w(0.9);
             w.noise(0.0, 0.9, 0.9, 0.02, 0.35, 0.2, 0.8);  // the thrusters' blast opening up
             w.tone(0.0, 0.7, 90, 260, 0.35, 0.01, 0.3, 0, 0, 4);
             w.tone(0.05, 0.5, 1200, 600, 0.08, 0.01, 0.2);
             return w.samples();
         }},
    };
}

bool generateFxSounds(BuildContext& ctx)
{
    // Both file lists are merged first, so one stamp covers every sound.
    const fs::path dir = kSoundDir;
    const fs::path stampFile = dir / kStampName;
    auto files = soundFiles();
    for (SoundFile& f : vehicleSoundFiles())
        files.push_back(std::move(f));
    std::error_code ec;
    fs::create_directories(dir, ec);

    // If the stamp file is missing, the read fails and stamp stays empty, so the files are remade.
    std::ifstream stampIn(stampFile);
    std::string stamp;
    std::getline(stampIn, stamp);
    bool complete = stamp == kStamp;
    // Even one missing file makes every sound be remade, not only the missing one.
    for (const SoundFile& f : files)
        complete = complete && fs::exists(dir / f.name);
    if (complete)
        return true;

    for (const SoundFile& f : files) {
        // The first failed write ends the step before the stamp is written, so the next run tries
        // all the files again.
        if (!soundlevel::writeLevelledOgg((dir / f.name).string(), f.make(), kRate, 0.3f)) {
            ctx.log << "effect sounds: cannot write " << (dir / f.name).string() << "\n";
            return false;
        }
    }
    // The stamp is written last, so a run that stops early leaves no matching stamp behind.
    return writeFileAtomically(stampFile.string(), std::string(kStamp) + "\n");
}

}  // namespace

DATABUILDER_STEP("effect sounds", 41, generateFxSounds);
