#!/usr/bin/env python3
"""Renders the story's pictures of the play into data/paks/StoryImgs (run from the repository root).

The engine draws them from the game's own maps, tank and Ovni (tools/filmmaker --still, built with
the tests), on a virtual display, so that each shows the tank, the saucers and the place as the
play does: the first challenge's town by day (a frame of the briefing film), the foundry yard, the
mothership's end over it, and the field report's pages: the yard after it, its wreck the morning
after with the fire crews at it, and the scouts circling over the town; the night rally's start
across the town by night, and the wisp and the mothership as cut-outs. The game's build only packs
the committed files, so CI never renders them. Re-run it when a map, the tank or a saucer changes its looks.

Needs a configured build folder (default build-test: cmake -S . -B build-test) and Xvfb."""
import os
import subprocess
import sys

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build-test"
STORY_DIR = "data/paks/StoryImgs"
# filmmaker's still -> the picture the cutscenes name.
STILLS = {
    "town": "st_bg_town.png",
    "foundry": "st_bg_foundry.png",
    "meltdown": "st_bg_meltdown.png",
    "wisp": "st_pic_saucer.png",
    "mothership": "st_pic_mothership.png",
    "report": "vt_novel_plant.png",
    "wreck": "vt_novel_wreck.png",
    "scouts": "vt_novel_scouts.png",
    "night": "st_bg_skyline.png",
}


def main():
    subprocess.run(["cmake", "--build", BUILD, "--target", "filmmaker", "game_tree", "-j", "4"], check=True)
    workdir = os.path.join(BUILD, "game", "Bin", "Game")
    filmmaker = os.path.abspath(os.path.join(BUILD, "tools", "filmmaker"))
    # A sanitizer build's renderer: its exit-time leak report is no concern of the pictures.
    env = dict(os.environ, ALSOFT_DRIVERS="null",
               ASAN_OPTIONS="detect_leaks=0:alloc_dealloc_mismatch=0:intercept_tls_get_addr=0")
    for still, picture in STILLS.items():
        out = os.path.abspath(os.path.join(STORY_DIR, picture))
        subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1280x720x24", filmmaker, "--still", still, out],
                       cwd=workdir, env=env, check=True)
        print(f"{still}: {out}")


if __name__ == "__main__":
    main()
