#!/usr/bin/env python3
"""End-to-end cases: the built program, started as a user starts it, in its
own X server, used through its keyboard shortcuts.

    e2e.py --app PATH --artifacts DIR CASE

CASE is one of: first-start, run, close-unsaved. Exit status 0 on success,
1 on failure, 77 when a tool the cases need is missing.
"""

import argparse
import os
import sys
import time
import traceback
import xml.dom.minidom

sys.dont_write_bytecode = True  # keeps the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from xsession import Failure, Session, check, colours, wait_for, STEP_TIMEOUT  # noqa: E402

SPLASH_SIZE = (512, 512)


def read_lines(path):
    with open(path, encoding="utf-8") as f:
        return f.read().split("\n")


def project_jobs(path):
    """The job elements of a project file, as lists of (tag, attributes)."""
    doc = xml.dom.minidom.parse(path)
    root = doc.documentElement
    check(doc.doctype is not None and doc.doctype.name == "Tallowmere_Project",
          "%s: doctype is not Tallowmere_Project" % path)
    check(root.tagName == "TallowmereProject" and root.getAttribute("version") == "1.0",
          "%s: root is not TallowmereProject 1.0" % path)
    jobs = []
    for node in root.childNodes:
        if node.nodeType == node.ELEMENT_NODE:
            fields = {}
            for e in node.childNodes:
                if e.nodeType == e.ELEMENT_NODE and e.attributes.length:
                    fields.setdefault(e.tagName, e.attributes.item(0).value)
            jobs.append((node.tagName, fields))
    return jobs


# --- case 1 -------------------------------------------------------------------

def case_first_start(s):
    """First start in an empty home: the splash screen, then the window; the
    example project is written; the window is drawn."""
    check(os.listdir(s.home) == [], "the home is not empty")
    s.start()

    # Watch every window the program maps until its main window is up: the
    # splash screen (its picture's size, not the main window) comes first.
    seen_splash = []

    def main_up():
        windows = s.windows()
        for wid, (name, w, h) in windows.items():
            if name != "Tallowmere" and (w, h) == SPLASH_SIZE and wid not in seen_splash:
                seen_splash.append(wid)
        return s.main_window(windows)

    main = wait_for("the window named Tallowmere", main_up, 60, s.alive)
    check(seen_splash, "no splash screen was shown before the main window")
    wait_for("the splash screen to close once the window is up",
             lambda: not any(w in seen_splash for w in s.windows()), STEP_TIMEOUT, s.alive)

    project = s.path("tallowmere", "projects", "Tallowmere.xml")
    wait_for("the example project " + project,
             lambda: os.path.exists(project) and len(read_lines(project)) >= 64, STEP_TIMEOUT, s.alive)
    lines = read_lines(project)
    check(lines[-1] == "", "the example project does not end with a line end")
    check(len(lines) - 1 == 63, "the example project has %d lines, not 63" % (len(lines) - 1))
    check(lines[0] == "<!DOCTYPE Tallowmere_Project>", "first line: %r" % lines[0])
    jobs = project_jobs(project)
    check([tag for tag, _ in jobs] == ["Job1", "Job2", "Job3", "Job4"],
          "example jobs: %s" % [tag for tag, _ in jobs])
    check([f.get("m_comboBoxBackupType") for _, f in jobs] == ["0", "1", "2", "3"],
          "the example jobs are not Mirror, Synchro, Clean and Move")
    check(os.path.isdir(s.path("tallowmere", "log")), "no log folder in the home")
    check(not os.path.exists(s.path("tallowmere", "TallowmerePreferences.xml")),
          "a preferences file was written at start-up")

    # The window is drawn: a screenshot of it holds more than one colour.
    shot = {}

    def drawn():
        path = s.screenshot(main, "first-start-window.png")
        if path is None:
            return False
        shot["colours"] = colours(path)
        return shot["colours"] > 32

    wait_for("a screenshot of the window that is not blank", drawn, STEP_TIMEOUT, s.alive)
    print("window screenshot: %s (%d colours)" % (os.path.join(s.artifacts, "first-start-window.png"),
                                                  shot["colours"]))


CASES = {
    "first-start": case_first_start,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()

    started = time.monotonic()
    try:
        with Session(os.path.abspath(args.app), args.case, os.path.abspath(args.artifacts)) as s:
            CASES[args.case](s)
    except Failure as f:
        print("FAIL %s: %s" % (args.case, f))
        return 1
    except Exception:
        traceback.print_exc()
        print("FAIL %s: the harness failed" % args.case)
        return 1
    print("PASS %s (%.1f s)" % (args.case, time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
