#!/usr/bin/env python3
"""Makes the briefing film data/game/Video/Briefing.mkv (run from the repository root).

The engine renders it from the game's own Town, tank and Ovni (tools/filmmaker, built with the
tests), on a virtual display; ffmpeg scales it down (which smooths the edges) and compresses it:
H.264 without B-frames, a key frame every second. make_briefing_soundtrack.py then gives it its sound and writes the film (Matroska, the sound as
Opus). The game's build only copies the committed file, so CI never renders it. The picture
holds no words: the game draws the film's captions over it in the player's language, from the
sequence's Caption_ keys (data/game/Data/Cutscene/Cs_FirstContact_In.ini); their times follow the
shots below and in FilmMaker.cpp.

Needs a configured build folder (default build-test: cmake -S . -B build-test), Xvfb and the
ffmpeg program (apt-get install xvfb ffmpeg)."""
import os
import subprocess
import sys
import tempfile

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build-test"
SOUNDTRACK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "make_briefing_soundtrack.py")
# The engine renders half as fine again as the film: scaled down, the edges come out smooth.
RENDER_W, RENDER_H = 1920, 1080  # what the engine renders
FILM_W, FILM_H = 1280, 720       # what the game plays (the sequence's VideoFileSize)
RATE = 25
LENGTH = 21.0


def main():
    subprocess.run(["cmake", "--build", BUILD, "--target", "filmmaker", "game_tree", "-j", "4"], check=True)
    workdir = os.path.join(BUILD, "game", "Bin", "Game")
    filmmaker = os.path.abspath(os.path.join(BUILD, "tools", "filmmaker"))
    filters = [f"scale={FILM_W}:{FILM_H}:flags=lanczos"]
    filters += ["fade=t=in:st=0:d=0.6", f"fade=t=out:st={LENGTH - 0.8}:d=0.8"]
    with tempfile.TemporaryDirectory() as tmp:
        frames = os.path.join(tmp, "frames.rgb")
        os.mkfifo(frames)
        encoded = os.path.join(tmp, "Picture.avi")
        encoder = subprocess.Popen([
            "ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
            "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", f"{RENDER_W}x{RENDER_H}", "-r", str(RATE), "-i", frames,
            "-vf", ",".join(filters),
            "-c:v", "libx264", "-preset", "slow", "-crf", "21", "-bf", "0", "-g", str(RATE),
            "-pix_fmt", "yuv420p", "-an", encoded])
        # A sanitizer build's renderer: its exit-time leak report is no concern of the film.
        env = dict(os.environ, ALSOFT_DRIVERS="null",
                   ASAN_OPTIONS="detect_leaks=0:alloc_dealloc_mismatch=0:intercept_tls_get_addr=0")
        render = subprocess.run(
            ["xvfb-run", "-a", "-s", f"-screen 0 {RENDER_W}x{RENDER_H}x24",
             filmmaker, frames, str(RENDER_W), str(RENDER_H)], cwd=workdir, env=env)
        if encoder.wait() != 0 or render.returncode != 0:
            sys.exit("the film was not made")
        subprocess.run([sys.executable, SOUNDTRACK, encoded], check=True)


if __name__ == "__main__":
    main()
