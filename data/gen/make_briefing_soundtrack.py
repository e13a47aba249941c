#!/usr/bin/env python3
"""Gives the briefing film its soundtrack (run from the repository root, after make_briefing_film.py
or on the committed film alone).

Synthesises music and effects on the film's own timeline (tools/filmmaker places everything from
the film clock, so the moments below are the picture's): wind and a calm pad over the town in the morning,
a warp and a hum for each saucer as it comes out of the sky, the tank's engine and treads as it
rolls in, the turret's servo, the cannon and the saucer's blast; the music swells under each title,
most under the closing one. The mix is brought to the menu music's level (the game plays its
music at about -22 dBFS RMS; the film sits half a decibel under it, its loudest second no more
than 6 dB above its whole) and muxed with the film's picture (copied as it is) into Matroska, with
the sound as Opus: Matroska keeps each packet's time and Opus's start-up delay, so the decoder
starts the sound exactly with the picture, and Opus keeps the file small.

Needs the ffmpeg program (apt-get install ffmpeg). Usage:
    data/gen/make_briefing_soundtrack.py [PICTURE]    (default: the committed film)
"""
import array
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
import wave

OUTPUT = "data/game/Video/Briefing.mkv"
RATE = 48000
LENGTH = 21.0
TARGET_DBFS = -22.5    # RMS over the film, as the game plays it (a stereo stream at full gain)
CEILING = 0.89         # peaks stay under -1 dBFS
OPUS_BITRATE = "64k"
# Opus's start-up delay in samples: the muxer puts the first decoded sample this far before the
# picture's start, so the sound begins with as much silence.
OPUS_PRESKIP = 312

N = int(RATE * LENGTH)
left = array.array("d", bytes(8 * N))
right = array.array("d", bytes(8 * N))
rng = random.Random(1955)


def smooth(t):
    t = min(max(t, 0.0), 1.0)
    return t * t * (3.0 - 2.0 * t)


def phase(t, a, b):
    return smooth((t - a) / (b - a))


def table(harmonics, size=4096):
    """One cycle of a wave made of (harmonic, amplitude) pairs, peak 1."""
    w = [sum(a * math.sin(2 * math.pi * h * i / size) for h, a in harmonics) for i in range(size)]
    peak = max(abs(x) for x in w)
    return [x / peak for x in w]


STRINGS = table([(h, 1.0 / h) for h in range(1, 9)])
BRASS = table([(h, 1.0 / h ** 0.7) for h in range(1, 12)])
HUM = table([(1, 1.0), (2, 0.55), (3, 0.35), (5, 0.18), (7, 0.08)])
RUMBLE = table([(1, 1.0), (2, 0.7), (3, 0.5), (4, 0.35), (6, 0.2)])


def span(t0, t1):
    return max(0, int(t0 * RATE)), min(N, int(t1 * RATE))


def put(i, v, pan):
    """Adds v at sample i, panned (-1 left .. 1 right) at equal power."""
    a = (pan + 1.0) * math.pi / 4.0
    left[i] += v * math.cos(a)
    right[i] += v * math.sin(a)


def voice(t0, t1, freq, gain, wt, pan=0.0, vibrato=0.0, vib_rate=5.0):
    """A held note: freq(t), gain(t) and pan(t) may be numbers or functions of film time."""
    f = freq if callable(freq) else (lambda t, v=freq: v)
    g = gain if callable(gain) else (lambda t, v=gain: v)
    p = pan if callable(pan) else (lambda t, v=pan: v)
    size = len(wt)
    ph = rng.random() * size
    a, b = span(t0, t1)
    step = 64  # the controls move every 64 samples
    for s in range(a, b, step):
        t = s / RATE
        inc = f(t) * (1.0 + vibrato * math.sin(2 * math.pi * vib_rate * t)) * size / RATE
        amp = g(t)
        pan_now = p(t)
        c = math.cos((pan_now + 1.0) * math.pi / 4.0) * amp
        d = math.sin((pan_now + 1.0) * math.pi / 4.0) * amp
        for i in range(s, min(b, s + step)):
            v = wt[int(ph) % size]
            ph += inc
            left[i] += v * c
            right[i] += v * d


def noise(t0, t1, gain, cutoff, pan=0.0):
    """Low-passed white noise; gain, cutoff (Hz) and pan may be functions of time."""
    g = gain if callable(gain) else (lambda t, v=gain: v)
    fc = cutoff if callable(cutoff) else (lambda t, v=cutoff: v)
    p = pan if callable(pan) else (lambda t, v=pan: v)
    a, b = span(t0, t1)
    y1 = y2 = 0.0
    for s in range(a, b, 64):
        t = s / RATE
        k = 1.0 - math.exp(-2 * math.pi * fc(t) / RATE)
        amp = g(t)
        pan_now = p(t)
        c = math.cos((pan_now + 1.0) * math.pi / 4.0) * amp
        d = math.sin((pan_now + 1.0) * math.pi / 4.0) * amp
        for i in range(s, min(b, s + 64)):
            y1 += k * (rng.uniform(-1.0, 1.0) - y1)
            y2 += k * (y1 - y2)  # two poles: a softer slope
            left[i] += y2 * c
            right[i] += y2 * d


def env(t, at, attack, decay):
    """Up in `attack` seconds from `at`, then down exponentially with time constant `decay`."""
    if t < at:
        return 0.0
    if t < at + attack:
        return (t - at) / attack
    return math.exp(-(t - at - attack) / decay)


def note(name):
    names = {"C": 0, "C#": 1, "D": 2, "Eb": 3, "E": 4, "F": 5, "F#": 6, "G": 7, "Ab": 8, "A": 9, "Bb": 10, "B": 11}
    return 440.0 * 2 ** ((names[name[:-1]] + 12 * (int(name[-1]) + 1) - 69) / 12.0)


# ---- music ----

# The film's captions (the game draws them from Cs_FirstContact_In.ini): the music swells under each.
TITLES = [(0.8, 5.2), (6.8, 10.6), (11.8, 15.6), (17.7, 20.6)]


def under_titles(t):
    """1 plus up to 0.6 while a title shows, eased in and out over a second."""
    return 1.0 + 0.6 * max(phase(t, a - 0.3, a + 0.7) * (1.0 - phase(t, b - 0.7, b + 0.3)) for a, b in TITLES)


def chord(t0, t1, notes, level, wt=STRINGS, attack=1.5, release=1.5):
    lv = level if callable(level) else (lambda t: level)

    def gain(t):
        return lv(t) * under_titles(t) * phase(t, t0, t0 + attack) * (1.0 - phase(t, t1 - release, t1))
    for k, n in enumerate(notes):
        for detune in (0.998, 1.002):
            voice(t0, t1, note(n) * detune, gain, wt, pan=(k / max(1, len(notes) - 1) - 0.5) * 0.8,
                  vibrato=0.003, vib_rate=4.5 + k * 0.3)


# Dawn over the town: a calm D minor, then a darker turn as the sky opens.
chord(0.0, 7.0, ["D2", "A2", "D3", "F3", "A3"], 0.060, attack=2.0, release=1.2)
chord(6.0, 11.5, ["Bb1", "F2", "D3", "F3", "Bb3"], 0.050, attack=1.0, release=1.0)
# The tank rolls in: the harmony climbs and the strings grow.
chord(10.8, 14.2, ["C2", "G2", "E3", "G3", "C4"], lambda t: 0.030 + 0.010 * phase(t, 10.8, 14.2), attack=0.8,
      release=0.8)
chord(13.8, 17.4, ["A1", "E2", "C#3", "E3", "A3"], lambda t: 0.040 + 0.015 * phase(t, 13.8, 17.0), attack=0.8,
      release=0.6)
# "FIRST CONTACT": the swell, strings and brass on D major, up to the film's fade.
chord(17.3, 21.0, ["D2", "A2", "D3", "F#3", "A3", "D4"], lambda t: 0.020 + 0.060 * phase(t, 17.3, 20.0),
      attack=0.3, release=0.9)
chord(17.6, 21.0, ["D3", "A3", "D4", "F#4"], lambda t: 0.060 * phase(t, 17.6, 20.0), wt=BRASS, attack=0.5,
      release=0.9)

# A low drum under the arrival and the approach, quickening before the shot.
beats = []
t = 6.4
while t < 16.9:
    beats.append(t)
    t += 0.75 if t < 14.9 else 0.375
for k, at in enumerate(beats):
    level = 0.12 + 0.08 * phase(at, 6.4, 16.9)
    voice(at, at + 0.6, lambda tt, at=at: 62.0 * (1.0 + 0.4 * math.exp(-(tt - at) / 0.03)),
          lambda tt, at=at, level=level: level * env(tt, at, 0.004, 0.16), table([(1, 1.0), (2, 0.2)]))

# ---- effects ----

# Wind over the rooftops while the camera flies in.
noise(0.0, 7.5, lambda t: 0.10 * (0.6 + 0.4 * math.sin(t * 1.3)) * (1.0 - phase(t, 5.8, 7.5)),
      lambda t: 500 + 300 * math.sin(t * 0.7), pan=lambda t: 0.3 * math.sin(t * 0.5))

# The saucers: (arrival time, where they come to hover as x, their hum's pitch).
SAUCERS = [(6.4, -10, 96.0), (7.0, 8, 104.0), (7.6, -22, 90.0), (8.1, 22, 112.0), (8.7, 2, 100.0)]
TARGET = 0
SHOT = 17.0
HIT = SHOT + 0.36


def warp(at, pan, low, high, length, level):
    voice(at, at + length, lambda t: high * (low / high) ** ((t - at) / length),
          lambda t: level * env(t, at, 0.02, length / 3.0), table([(1, 1.0), (3, 0.3)]), pan=pan)
    noise(at, at + length, lambda t: 2.2 * level * env(t, at, 0.01, length / 4.0),
          lambda t: 4000 * (1.0 - (t - at) / length) + 300, pan=pan)


for k, (at, x, pitch) in enumerate(SAUCERS):
    pan = max(-0.8, min(0.8, x / 28.0))
    warp(at, pan, 180.0, 1400.0, 0.9, 0.16)
    end = HIT if k == TARGET else LENGTH

    def hum_gain(t, at=at, k=k):
        g = 0.045 * phase(t, at, at + 2.6)
        if k != TARGET:
            g *= 1.0 - 0.7 * phase(t, SHOT + 0.5, SHOT + 3.5)  # climbing away
        return g

    def hum_pitch(t, pitch=pitch, k=k):
        return pitch * (1.0 + (0.25 * phase(t, SHOT + 0.5, SHOT + 3.5) if k != TARGET else 0.0))

    voice(at, end, hum_pitch, hum_gain, HUM, pan=pan, vibrato=0.012, vib_rate=1.7 + 0.3 * k)

# The big one: a deeper warp and a low, beating drone.
warp(9.2, -0.1, 60.0, 700.0, 1.6, 0.22)
for detune in (1.0, 1.012):
    voice(9.2, LENGTH, 48.0 * detune, lambda t: 0.070 * phase(t, 9.2, 11.8), HUM, pan=-0.1, vibrato=0.004,
          vib_rate=0.6)


def tank_speed(t):
    u = (t - 10.8) / 4.4
    return 4.0 * u * (1.0 - u) if 0.0 <= u <= 1.0 else 0.0


def tank_level(t):
    # Heard as the camera turns to the road; closer as it comes; behind it, idling.
    return 0.05 + 0.11 * phase(t, 10.4, 14.5)


def tank_pan(t):
    return 0.5 - 0.5 * phase(t, 11.0, 15.6)


voice(10.4, LENGTH, lambda t: 34.0 + 30.0 * tank_speed(t), lambda t: 0.9 * tank_level(t), RUMBLE, pan=tank_pan)
noise(10.4, LENGTH, lambda t: 0.9 * tank_level(t) * (0.5 + tank_speed(t)), lambda t: 180 + 250 * tank_speed(t),
      pan=tank_pan)
# Tread clatter: clicks at a rate that follows the speed.
t = 10.8
while t < 15.2:
    rate = 4.0 + 14.0 * tank_speed(t)
    noise(t, t + 0.03, lambda tt, t0=t: 0.35 * tank_level(t0) * env(tt, t0, 0.001, 0.008), 2500,
          pan=tank_pan(t))
    t += 1.0 / rate

# The turret swings onto its target.
voice(13.6, 16.4, lambda t: 380.0 + 160.0 * phase(t, 13.6, 16.4),
      lambda t: 0.035 * math.sin(math.pi * min(1.0, max(0.0, (t - 13.6) / 2.8))), table([(1, 1.0), (2, 0.5), (3, 0.2)]),
      pan=0.1)

# The cannon, the shell's flight and the saucer's blast: loud enough to land, held to within a few
# decibels of the rest of the film (its loudest second at most 6 dB above the film's level).
BANG = 0.45
voice(SHOT, SHOT + 1.2, lambda t: 70.0 * (1.0 + 1.5 * math.exp(-(t - SHOT) / 0.05)),
      lambda t: BANG * 0.9 * env(t, SHOT, 0.002, 0.25), table([(1, 1.0), (2, 0.3)]))
noise(SHOT, SHOT + 1.0, lambda t: BANG * 1.6 * env(t, SHOT, 0.001, 0.12),
      lambda t: 6000 * env(t, SHOT, 0.001, 0.2) + 400)
voice(SHOT + 0.02, HIT, lambda t: 2200.0 - 1200.0 * (t - SHOT) / 0.36, lambda t: 0.05, table([(1, 1.0)]),
      pan=lambda t: -0.3 * (t - SHOT) / 0.36)
noise(HIT, HIT + 2.6, lambda t: BANG * 1.8 * env(t, HIT, 0.005, 0.45), lambda t: 3000 * env(t, HIT, 0.005, 0.5) + 250,
      pan=-0.35)
voice(HIT, HIT + 2.0, lambda t: 45.0 * (1.0 + 0.8 * math.exp(-(t - HIT) / 0.1)),
      lambda t: BANG * 0.8 * env(t, HIT, 0.004, 0.5), table([(1, 1.0), (2, 0.4), (3, 0.2)]), pan=-0.35)

# ---- master: the film's own fades, the level, a ceiling for the peaks ----

for i in range(N):
    t = i / RATE
    g = phase(t, 0.0, 0.6) * (1.0 - phase(t, LENGTH - 0.8, LENGTH))
    left[i] *= g
    right[i] *= g


def rms_db():
    s = sum(x * x for x in left) + sum(x * x for x in right)
    return 10 * math.log10(s / (2 * N))


def soft_clip(x):
    if abs(x) <= 0.6 * CEILING:
        return x
    sign = 1.0 if x > 0 else -1.0
    over = abs(x) - 0.6 * CEILING
    return sign * (0.6 * CEILING + 0.4 * CEILING * math.tanh(over / (0.4 * CEILING)))


for _ in range(3):
    gain = 10 ** ((TARGET_DBFS - rms_db()) / 20.0)
    for ch in (left, right):
        for i in range(N):
            ch[i] = soft_clip(ch[i] * gain)
for a, b, what in [(0.6, 6.2, "dawn"), (6.2, 11.0, "arrival"), (11.0, 16.9, "the tank"), (16.9, 18.5, "the shot"),
                  (18.5, 20.2, "the closing title")]:
    i, j = span(a, b)
    part = (sum(x * x for x in left[i:j]) + sum(x * x for x in right[i:j])) / (2 * (j - i))
    print(f"  {what}: {10 * math.log10(part):.1f} dBFS RMS")
loudest = max(
    10 * math.log10(max(1e-18, (sum(x * x for x in left[i:i + RATE]) + sum(x * x for x in right[i:i + RATE])) / (2 * RATE)))
    for i in range(0, N - RATE + 1, RATE // 4))
print(f"  loudest second: {loudest:.1f} dBFS RMS")
print(f"soundtrack: {rms_db():.1f} dBFS RMS, peak {20 * math.log10(max(max(map(abs, left)), max(map(abs, right)))):.1f} dBFS")


def main():
    picture = sys.argv[1] if len(sys.argv) > 1 else OUTPUT
    if not os.path.exists(picture):
        sys.exit(f"no film at {picture}: make it first (data/gen/make_briefing_film.py)")
    with tempfile.TemporaryDirectory() as tmp:
        sound = os.path.join(tmp, "soundtrack.wav")
        pcm = array.array("h", bytes(4 * (OPUS_PRESKIP + N)))
        for i in range(N):
            pcm[2 * (OPUS_PRESKIP + i)] = int(round(left[i] * 32767))
            pcm[2 * (OPUS_PRESKIP + i) + 1] = int(round(right[i] * 32767))
        if sys.byteorder != "little":
            pcm.byteswap()
        with wave.open(sound, "wb") as w:
            w.setnchannels(2)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(pcm.tobytes())
        # The picture alone first, so that it starts at 0 whatever sound its file had.
        alone = os.path.join(tmp, "picture.mkv")
        subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", picture, "-map", "0:v:0",
                        "-c:v", "copy", alone], check=True)
        # The picture's stamps kept as they are: the sound's delay lies before them.
        muxed = os.path.join(tmp, "Briefing.mkv")
        subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", alone, "-i", sound,
                        "-map", "0:v:0", "-map", "1:a:0", "-c:v", "copy", "-c:a", "libopus", "-b:a", OPUS_BITRATE,
                        "-avoid_negative_ts", "disabled", "-t", str(LENGTH), muxed], check=True)
        os.makedirs(os.path.dirname(OUTPUT), exist_ok=True)
        shutil.move(muxed, OUTPUT)
    print(f"{OUTPUT}: {os.path.getsize(OUTPUT)} bytes")


if __name__ == "__main__":
    main()
