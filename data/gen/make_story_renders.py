#!/usr/bin/env python3
"""Renders the story's pictures of the play into data/paks/StoryImgs (run from the repository root).

The engine draws them from the game's own maps, tank and Ovni (tools/filmmaker --still, built with
the tests), on a virtual display, so that each shows the tank, the saucers and the place as the
play does: the first challenge's town by day (a frame of the briefing film), the foundry yard, the
mothership's end over it, and the field report's pages: the yard after it, its wreck the morning
after with the fire crews at it, and the scouts circling over the town; the night rally's start
across the town by night, and the wisp and the mothership as cut-outs. The game's build only packs
the committed files, so CI never renders them. Re-run it when a map, the tank or a saucer changes its looks.

The pictures that fill the window have the rows of a 1080-row one (1920 x 1080) and are stored as
JPEG, which keeps them small (they have no transparency); the cut-outs keep PNG for theirs.

Needs a configured build folder (default build-test: cmake -S . -B build-test), Xvfb and the ffmpeg
program (apt-get install xvfb ffmpeg). Usage:
    data/gen/make_story_renders.py [BUILD [STILL...]]    (default: every still)"""
import os
import subprocess
import sys
import tempfile

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build-test"
STORY_DIR = "data/paks/StoryImgs"
# filmmaker's still -> the picture the cutscenes name.
STILLS = {
    "town": "st_bg_town.jpg",
    "foundry": "st_bg_foundry.jpg",
    "meltdown": "st_bg_meltdown.jpg",
    "wisp": "st_pic_saucer.png",
    "mothership": "st_pic_mothership.png",
    "report": "vt_novel_plant.jpg",
    "wreck": "vt_novel_wreck.jpg",
    "scouts": "vt_novel_scouts.jpg",
    "night": "st_bg_skyline.jpg",
}
# Room for the largest still, drawn at twice its size.
SCREEN = "-screen 0 3840x2160x24"


def to_jpeg(png, path):
    """A PNG without transparency as a JPEG of good quality (4:2:0, as the engine's reader takes it)."""
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", png, "-frames:v", "1",
                    "-pix_fmt", "yuvj420p", "-q:v", "3", path], check=True)


def main():
    wanted = sys.argv[2:] or list(STILLS)
    unknown = [name for name in wanted if name not in STILLS]
    if unknown:
        sys.exit(f"no such still: {' '.join(unknown)} (stills: {' '.join(STILLS)})")
    subprocess.run(["cmake", "--build", BUILD, "--target", "filmmaker", "game_tree", "-j", "4"], check=True)
    workdir = os.path.join(BUILD, "game", "Bin", "Game")
    filmmaker = os.path.abspath(os.path.join(BUILD, "tools", "filmmaker"))
    # A sanitizer build's renderer: its exit-time leak report is no concern of the pictures.
    env = dict(os.environ, ALSOFT_DRIVERS="null",
               ASAN_OPTIONS="detect_leaks=0:alloc_dealloc_mismatch=0:intercept_tls_get_addr=0")
    with tempfile.TemporaryDirectory() as tmp:
        for still in wanted:
            picture = STILLS[still]
            out = os.path.abspath(os.path.join(STORY_DIR, picture))
            rendered = out if picture.endswith(".png") else os.path.join(tmp, still + ".png")
            subprocess.run(["xvfb-run", "-a", "-s", SCREEN, filmmaker, "--still", still, rendered],
                           cwd=workdir, env=env, check=True)
            if rendered != out:
                to_jpeg(rendered, out)
            print(f"{still}: {out}")


if __name__ == "__main__":
    main()
