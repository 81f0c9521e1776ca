#!/usr/bin/env python3
"""Takes the README's picture of the main window, so it can be made again.

    tools/screenshot.py [--app build/tallowmere] [--out docs/images/mainwindow.png]

Starts the built program in a private X server (Xvfb) with the openbox window
manager, in a temporary home holding a small example project (four jobs, the
folders of three of them made there), waits until the window is shown and its
State column filled, and saves the window with its frame as a PNG. Needs
Xvfb, openbox, xdotool and ImageMagick (test.sh installs all but openbox).
Every process it starts is ended by its id; the temporary home is removed.
"""

import argparse
import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keeps the source tree clean
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

import programfiles  # noqa: E402
import xsession  # noqa: E402


def example_project(home):
    """A first project as a user would make it; returns the project's path."""
    documents = os.path.join(home, "Documents")
    photos = os.path.join(home, "Pictures")
    disk = os.path.join(home, "backup-disk")
    for folder in (documents, photos, os.path.join(disk, "Documents"), os.path.join(disk, "Pictures"),
                   os.path.join(disk, "old-tmp")):
        os.makedirs(folder, exist_ok=True)
    with open(os.path.join(documents, "letter.txt"), "w") as f:
        f.write("Dear reader,\n")
    jobs = [
        programfiles.job(2, 0, documents, os.path.join(disk, "Documents"),
                         m_checkBox_DeleteDirectories=1, m_checkBox_DeleteFiles=1),
        programfiles.job(1, 1, photos, os.path.join(disk, "Pictures")),
        programfiles.job(0, 2, "", os.path.join(disk, "old-tmp")),
        # A stick that is not plugged in.
        programfiles.job(2, 3, os.path.join(home, "Downloads"), "/media/usb-stick/downloads"),
    ]
    path = os.path.join(home, "tallowmere", "projects", "Tallowmere.xml")
    programfiles.write_project(path, jobs)
    return path


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--app", default=os.path.join(ROOT, "build", "tallowmere"))
    parser.add_argument("--out", default=os.path.join(ROOT, "docs", "images", "mainwindow.png"))
    args = parser.parse_args()
    if not os.access(args.app, os.X_OK):
        sys.exit("screenshot: %s is not built" % args.app)

    # (A failure leaves its picture of the screen there.)
    with xsession.Session(os.path.abspath(args.app), "screenshot",
                          os.path.join(ROOT, "build", "screenshot")) as s:
        example_project(s.home)
        s.start_window_manager()
        s.start()
        window = s.wait_main_window()
        # The splash screen gone, the State column written (the looks at
        # What and Where answer within a tick of 400 ms).
        xsession.wait_for("the splash screen to close", lambda: not s.other_windows(),
                          xsession.WINDOW_TIMEOUT, s.alive)
        time.sleep(2.0)
        s.alive()
        shot = os.path.join(s.tmp, "shot.png")
        r = subprocess.run(["import", "-frame", "-window", str(window), shot], env=s.env,
                           capture_output=True, text=True, timeout=xsession.STEP_TIMEOUT)
        xsession.check(r.returncode == 0, "import failed: " + r.stderr)
        xsession.check(xsession.colours(shot) > 16, "the picture is blank")
        os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
        # Stripped of its time stamps, so the same window gives the same file.
        r = subprocess.run(["convert", shot, "-strip", args.out], capture_output=True, text=True,
                           timeout=xsession.STEP_TIMEOUT)
        xsession.check(r.returncode == 0, "convert failed: " + r.stderr)

    print(args.out)


if __name__ == "__main__":
    main()
