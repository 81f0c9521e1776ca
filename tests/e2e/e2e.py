#!/usr/bin/env python3
"""End-to-end cases: the built program, started as a user starts it, in its
own X server, used through its keyboard shortcuts.

    e2e.py --app PATH --artifacts DIR CASE

CASE is one of: first-start, run, close-unsaved, stop-run, end-during-dialog, delete-logs,
hung-volume, type-keys, and the signal cases of signalcases.py. Exit status 0 on success,
1 on failure, 77 when a tool the cases need is missing.
"""

import argparse
import ctypes
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import time
import traceback
import xml.dom.minidom

sys.dont_write_bytecode = True  # keeps the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from xsession import (Failure, Session, STEP_TIMEOUT, check, colours, require,  # noqa: E402
                      wait_for)
from programfiles import (ERROR_PREFIXES, RUN_STOPPED_LINE, changed_files, check_paths, copying_log, errors_of, start_on_example_project, gone, job, parse_log,  # noqa: E402
                          paths_of, project_jobs, read_lines, write_project)
from trees import (copy_tree, describe, first_difference, many_files, move_trees,  # noqa: E402
                   mirror_trees, untouched)
import signalcases  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def png_size(path):
    """Width and height from a PNG file's header."""
    with open(path, "rb") as f:
        header = f.read(24)
    check(header[:8] == b"\x89PNG\r\n\x1a\n", path + " is not a PNG picture")
    return struct.unpack(">II", header[16:24])


# The splash screen is as large as its picture.
SPLASH_SIZE = png_size(os.path.join(SOURCE, "resources", "images", "tallowmereSplash.png"))


# --- case 1 -------------------------------------------------------------------

def case_first_start(s):
    """First start in an empty home: the splash screen, then the window; the
    example project is written; the window is drawn. Then a run of the
    example is refused, and the window closes on Yes."""
    check(os.listdir(s.home) == [], "the home is not empty")
    s.start()

    # Watch every window the program maps until its main window is up: the
    # splash screen (its picture's size, not the main window) comes first,
    # with its picture drawn.
    seen_splash = []
    splash_drawn = []

    def main_up():
        windows = s.windows()
        for wid, (name, w, h) in windows.items():
            if (w, h) == SPLASH_SIZE:
                if wid not in seen_splash:
                    seen_splash.append(wid)
                if not splash_drawn:
                    shot = s.screenshot(wid, "first-start-splash.png")
                    if shot is not None and colours(shot) > 32:
                        splash_drawn.append(shot)
        return s.main_window(windows)

    main = wait_for("the window named Tallowmere", main_up, 60, s.alive)
    check(seen_splash, "no splash screen was shown before the main window")
    check(splash_drawn, "the splash screen was never seen drawn")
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

    # The example's checked jobs name folders that do not exist here: Ctrl+E
    # is refused with a message, and no log is made.
    log_dir = s.path("tallowmere", "log")
    s.keys(main, "ctrl+e")
    box = wait_for("the message refusing the run", s.other_windows, STEP_TIMEOUT, s.alive)[0]
    title = s.windows().get(box, ("",))[0]
    check(title == "Tallowmere", "the message box is titled %r" % title)
    s.keys(box, "Return")
    wait_for("the message to close", lambda: box not in s.windows(), STEP_TIMEOUT, s.alive)
    check(os.listdir(log_dir) == [], "a refused run made a log: %s" % os.listdir(log_dir))

    # Nothing was changed, so closing asks only whether to close (Yes or
    # Cancel; the save question has no Yes): Yes ends the program, which
    # writes its preferences and leaves the project as it was.
    with open(project, "rb") as f:
        example = f.read()
    s.keys(main, "ctrl+q")
    box = wait_for("the question on closing", s.other_windows, STEP_TIMEOUT, s.alive)[0]
    s.keys(box, "alt+y")
    wait_for("the program to end after Yes", lambda: s.proc.poll() is not None, STEP_TIMEOUT)
    check(s.proc.returncode == 0, "the program ended with code %s" % s.proc.returncode)
    check(os.path.exists(s.path("tallowmere", "TallowmerePreferences.xml")),
          "closing did not write the preferences file")
    with open(project, "rb") as f:
        check(f.read() == example, "closing changed the example project")


# --- case 2 -------------------------------------------------------------------------

ARCHIVE_NAME = re.compile(r"^Archive_(\d{4})_(\d\d)_(\d\d)_(\d\d)H_(\d\d)'_(\d\d)$")


def case_run(s):
    """A prepared project, run with Ctrl+E: a Mirror job with deletion and
    archiving, a test run and a Move job, each checked against the trees."""
    require("rsync")
    data = os.path.join(s.tmp, "data")
    mirror = mirror_trees(data, "Mirror é", 2024)
    test = mirror_trees(data, "Test run", 7)
    move = move_trees(data, "Move", 11)
    jobs = [
        job(2, 0, mirror.what, mirror.where, m_checkBox_DeleteDirectories=1, m_checkBox_DeleteFiles=1,
            m_checkBox_Archive=1),
        job(1, 0, test.what, test.where, m_checkBox_DeleteDirectories=1, m_checkBox_DeleteFiles=1,
            m_checkBox_Archive=1),
        job(2, 3, move.what, move.where, m_checkBox_UpdatePermissions=0,
            m_excludeDir=["cache"], m_excludeFiles=["*.tmp"]),
    ]
    project = s.path("tallowmere", "projects", "Tallowmere.xml")
    write_project(project, jobs)

    # rsync's view of the Mirror, on copies made before the run.
    theirs_what = os.path.join(s.tmp, "rsync", "what")
    theirs_where = os.path.join(s.tmp, "rsync", "where")
    os.makedirs(theirs_what)
    os.makedirs(theirs_where)
    copy_tree(mirror.what, theirs_what)
    copy_tree(mirror.where, theirs_where)

    mirror_what = untouched(mirror.what)
    mirror_where = describe(mirror.where)
    test_before = (untouched(test.what), untouched(test.where))
    test_where = describe(test.where)
    test_what = describe(test.what)
    move_what = describe(move.what)
    move_where = describe(move.where)

    s.start()
    main = s.wait_main_window()
    # The start-up event makes the log folder just before it loads the
    # project; keys typed from then on are handled after the load.
    log_dir = s.path("tallowmere", "log")
    wait_for("the start-up (log folder made)", lambda: os.path.isdir(log_dir), STEP_TIMEOUT, s.alive)
    check(os.listdir(log_dir) == [], "a log exists before the run")

    started = time.time()
    s.keys(main, "ctrl+e")

    def finished_log():
        logs = [n for n in os.listdir(log_dir) if n != "null"]
        if len(logs) != 1:
            check(len(logs) < 2, "more than one log: %s" % logs)
            return None
        path = os.path.join(log_dir, logs[0])
        return path if "End of Backup project" in read_lines(path) else None

    log = wait_for("the end line of the run's log", finished_log, 120, s.alive)
    ended = time.time()
    check(re.match(r"^tallowmereLog_\d{8}_\d{8,9}\.log$", os.path.basename(log)),
          "log file name: " + os.path.basename(log))
    box = wait_for("the end message", s.other_windows, STEP_TIMEOUT, s.alive)
    shutil.copyfile(log, os.path.join(s.artifacts, "run.log"))
    engine = parse_log(log, project, jobs)

    # Job 1, Mirror: Where equals rsync's, the archive holds what went.
    subprocess.run(["rsync", "-r", "-t", "--delete", theirs_what + "/", theirs_where + "/"], check=True)
    ours = describe(mirror.where, skip=lambda rel: rel == "/_._Archives")
    ours.pop("/_._Archives", None)
    diff = first_difference(ours, describe(theirs_where), "Mirror's Where", "rsync's copy")
    check(diff is None, "Mirror: " + str(diff))
    check(untouched(mirror.what) == mirror_what, "Mirror changed its What tree")

    check(os.path.isdir(mirror.where + "/_._Archives"), "Mirror made no archives folder")
    archives = os.listdir(mirror.where + "/_._Archives")
    check(len(archives) == 1 and ARCHIVE_NAME.match(archives[0]), "archive folders: %s" % archives)
    stamp = time.mktime(tuple(int(x) for x in ARCHIVE_NAME.match(archives[0]).groups()) + (0, 0, -1))
    check(started - 2 <= stamp <= ended + 2, "archive folder named for another time: " + archives[0])
    archive = mirror.where + "/_._Archives/" + archives[0]
    deleted = gone(mirror_where, ours)
    deleted_files = {rel for rel in deleted if mirror_where[rel][0] == "file"}
    archived = {rel: v for rel, v in describe(archive).items() if v[0] == "file"}
    check(set(archived) == deleted_files,
          "archive holds %s, deleted files are %s" % (sorted(archived), sorted(deleted_files)))
    for rel in deleted_files:
        check(archived[rel][2] == mirror_where[rel][2], "archived copy of %s differs" % rel)
    check(len(deleted_files) == 5, "Mirror deleted %s" % sorted(deleted_files))

    lines = engine[1]
    check(errors_of(lines) == [], "Mirror logged errors: %s" % errors_of(lines))
    after = describe(mirror.where)
    check_paths(paths_of(lines, "Copying", mirror.where), changed_files(mirror_where, after),
                "Mirror's Copying lines do not name the files it wrote")
    check_paths(paths_of(lines, "Deleting", mirror.where), deleted,
                "Mirror's Deleting lines do not name what it removed")
    check_paths(paths_of(lines, "Archiving", mirror.where), deleted_files,
                "Mirror's Archiving lines do not name what it archived")
    # The archives folder is made with the run's archive folder, in one line.
    new_dirs = {rel for rel, v in after.items()
                if v[0] == "dir" and rel not in mirror_where and rel != "/_._Archives"}
    check_paths(paths_of(lines, "Creating", mirror.where), new_dirs,
                "Mirror's Creating lines do not name the folders it made")
    check(all(os.path.exists(p) for a, p in lines if a == "Fixing permissions"),
          "Mirror fixed permissions of a path that does not exist")

    # Job 2, test run: nothing changed, and the log tells what a run would do.
    check((untouched(test.what), untouched(test.where)) == test_before, "the test run changed its trees")
    lines = engine[2]
    check(errors_of(lines) == [], "the test run logged errors: %s" % errors_of(lines))
    would_copy = {rel for rel, v in test_what.items() if v[0] == "file" and (
        rel not in test_where or v[1] - test_where[rel][1] > 4
        or os.path.getsize(test.what + rel) != os.path.getsize(test.where + rel))}
    where_only = {rel for rel in test_where if rel not in test_what}
    where_only_files = {rel for rel in where_only if test_where[rel][0] == "file"}
    check(would_copy and where_only, "the test run's trees have nothing to do")
    copying = paths_of(lines, "Copying", test.where)
    to_archive = {p for p in copying if p.startswith("/_._Archives/")}
    check_paths(copying - to_archive, would_copy,
                "the test run's Copying lines do not name the files a run would write")
    folders = {p.split("/")[2] for p in to_archive}
    check(len(folders) == 1 and ARCHIVE_NAME.match(folders.pop()),
          "the test run's archive copies are not in one archive folder: %s" % sorted(to_archive))
    check_paths({"/" + p.split("/", 3)[3] for p in to_archive}, where_only_files,
                "the test run's archive copies do not name the files a run would archive")
    check_paths(paths_of(lines, "Deleting", test.where), where_only,
                "the test run's Deleting lines do not name what a run would remove")
    check_paths(paths_of(lines, "Archiving", test.where), where_only_files,
                "the test run's Archiving lines do not name what a run would archive")

    # Job 3, Move: What keeps only what the rules keep; Where has the rest.
    # Kept: what the patterns exclude (*.tmp, the folder cache, in any case),
    # the file whose Where copy is newer, and the folders that hold them.
    kept_what = {"", "/inbox", "/inbox/draft.tmp", "/top.TMP", "/Cache", "/Cache/blob.bin",
                 "/Cache/deep", "/Cache/deep/x.bin", "/notes", "/notes/kept.txt"}
    what_after = describe(move.what)
    check(set(what_after) == kept_what, "Move left in What: %s" % sorted(set(what_after)))
    for rel in kept_what:
        if move_what[rel][0] == "file":
            check(what_after[rel] == move_what[rel], "Move changed kept file %s" % rel)
    moved = {rel for rel in move_what if rel not in kept_what}
    where_after = describe(move.where)
    for rel in moved:
        check(rel in where_after and where_after[rel][0] == move_what[rel][0],
              "Move lost %s: it is neither in What nor in Where" % rel)
        if move_what[rel][0] == "file":
            check(where_after[rel][2] == move_what[rel][2], "Move's copy of %s differs" % rel)
    for rel in ("/notes/kept.txt", "/already there.txt"):
        check(where_after[rel] == move_where[rel], "Move changed Where's %s" % rel)
    folders = {rel[:i] for rel in moved for i in range(len(rel)) if rel[i] == "/"}
    check(set(where_after) == set(move_where) | moved | folders,
          "Move's Where: %s" % sorted(where_after))
    lines = engine[3]
    check_paths(paths_of(lines, "Copying", move.where), changed_files(move_where, where_after),
                "Move's Copying lines do not name the files it wrote")
    check_paths(paths_of(lines, "Deleting", move.what), moved,
                "Move's Deleting lines do not name what it removed from What")
    for action, path in errors_of(lines):
        check(path.startswith(move.what) and path[len(move.what):] in kept_what,
              "Move logged %r for %s, which it did not keep" % (action, path))

    # The end message is answered with the keyboard.
    s.keys(box[0], "Return")
    wait_for("the end message to close", lambda: box[0] not in s.windows(), STEP_TIMEOUT, s.alive)


# --- case 3 -------------------------------------------------------------------------

def case_close_unsaved(s):
    """Closing with unsaved changes, through the keyboard: Cancel keeps the
    window; No closes it without saving and writes the preferences file."""
    main, project, preferences, saved = start_on_example_project(s)

    s.keys(main, "alt+j")  # a new job: the project now differs from its file

    def ask_to_close(shot):
        s.keys(main, "ctrl+q")
        box = wait_for("the question on closing", s.other_windows, STEP_TIMEOUT, s.alive)[0]
        s.screenshot(box, shot)
        return box

    # Cancel (Escape, the default button) keeps the window and writes nothing.
    box = ask_to_close("close-question-1.png")
    s.keys(box, "Escape")
    wait_for("the question to close", lambda: box not in s.windows(), STEP_TIMEOUT, s.alive)
    check(s.main_window() == main, "the window did not stay open after Cancel")
    check(not os.path.exists(preferences), "Cancel wrote the preferences file")

    # No: only the Save/No/Cancel question has a No button; a Yes/Cancel
    # question would stay open and the program would not end.
    box = ask_to_close("close-question-2.png")
    s.keys(box, "alt+n")
    wait_for("the program to end after No", lambda: s.proc.poll() is not None, STEP_TIMEOUT)
    check(s.proc.returncode == 0, "the program ended with code %s" % s.proc.returncode)

    check(os.path.exists(preferences), "closing did not write " + preferences)
    doc = xml.dom.minidom.parse(preferences)
    check(doc.doctype is not None and doc.doctype.name == "Tallowmere_Preferences"
          and doc.documentElement.tagName == "TallowmerePreferences",
          "the preferences file is not a Tallowmere_Preferences document")
    values = {}
    for e in doc.documentElement.getElementsByTagName("*"):
        if e.attributes.length:
            values.setdefault(e.tagName, []).append(e.attributes.item(0).value)
    check(values.get("defaultProjectName") == ["Tallowmere.xml"],
          "defaultProjectName: %s" % values.get("defaultProjectName"))
    check(project in values.get("recentFile", []), "the project is not among the recent files: %s"
          % values.get("recentFile"))
    with open(project, "rb") as f:
        check(f.read() == saved, "No saved the project all the same")


# --- case 4 -------------------------------------------------------------------------

def case_stop_run(s):
    """Closing during a run: Yes to the stop question stops the run and the
    window stays open; the log says so; what was copied is whole; the next
    job never starts; the next close asks the usual question."""
    data = os.path.join(s.tmp, "data")
    big = many_files(data, "Many", 10, 10)
    small = mirror_trees(data, "Later", 5)
    jobs = [job(2, 0, big.what, big.where), job(2, 0, small.what, small.where)]
    project = s.path("tallowmere", "projects", "Tallowmere.xml")
    write_project(project, jobs)
    later_before = (untouched(small.what), untouched(small.where))

    # The run is held still after 20 files until the stop is answered.
    hold = s.hold_copies(big.where, 20)
    s.start()
    main = s.wait_main_window()
    log_dir = s.path("tallowmere", "log")
    wait_for("the start-up (log folder made)", lambda: os.path.isdir(log_dir), STEP_TIMEOUT, s.alive)
    s.keys(main, "ctrl+e")

    log = wait_for("the run to copy", lambda: copying_log(log_dir), STEP_TIMEOUT, s.alive)
    s.keys(main, "ctrl+q")
    box = wait_for("the question to stop the run", s.other_windows, STEP_TIMEOUT, s.alive)[0]
    s.keys(box, "alt+y")
    wait_for("the question to close", lambda: box not in s.windows(), STEP_TIMEOUT, s.alive)
    os.remove(hold)
    wait_for("the end lines of the run's log", lambda: "End of Backup project" in read_lines(log),
             STEP_TIMEOUT, s.alive)
    check(RUN_STOPPED_LINE in read_lines(log), "the run was not stopped")
    check(s.main_window() == main, "the window did not stay open after the stop")

    # The end of the run is told: a message, answered with the keyboard.
    box = wait_for("the message of the stopped run", s.other_windows, STEP_TIMEOUT, s.alive)[0]
    s.keys(box, "Return")
    wait_for("the message to close", lambda: box not in s.windows(), STEP_TIMEOUT, s.alive)

    parse_log(log, project, jobs, stopped_at=1)
    copied = {rel: v for rel, v in describe(big.where).items() if v[0] == "file"}
    files = {rel: v for rel, v in describe(big.what).items() if v[0] == "file"}
    check(0 < len(copied) < len(files), "the stopped run copied %d of %d files" % (len(copied), len(files)))
    print("stopped after %d of %d files" % (len(copied), len(files)))
    for rel, v in copied.items():
        check(v[2] == files[rel][2], "the stopped run left a copy of %s that differs" % rel)
    check((untouched(small.what), untouched(small.where)) == later_before,
          "the job after the stopped one changed its trees")

    # The stop kept the window; closing now asks whether to close (nothing
    # changed), and Yes ends the program.
    s.keys(main, "ctrl+q")
    box = wait_for("the question on closing", s.other_windows, STEP_TIMEOUT, s.alive)[0]
    s.keys(box, "alt+y")
    wait_for("the program to end after Yes", lambda: s.proc.poll() is not None, STEP_TIMEOUT)
    check(s.proc.returncode == 0, "the program ended with code %s" % s.proc.returncode)


# --- case 5 -------------------------------------------------------------------------

def case_end_during_dialog(s):
    """A run that ends while the Open dialog is up: the dialog keeps its
    keys; the end message comes only once the dialog is closed, and the
    Escape meant for the dialog answers nothing else."""
    data = os.path.join(s.tmp, "data")
    big = many_files(data, "Many", 10, 10)
    project = s.path("tallowmere", "projects", "Tallowmere.xml")
    write_project(project, [job(2, 0, big.what, big.where)])

    # The run is held still after its first file until the dialog is up.
    hold = s.hold_copies(big.where, 1)
    s.start()
    main = s.wait_main_window()
    log_dir = s.path("tallowmere", "log")
    wait_for("the start-up (log folder made)", lambda: os.path.isdir(log_dir), STEP_TIMEOUT, s.alive)
    s.keys(main, "ctrl+e")

    def running_log():
        logs = [n for n in os.listdir(log_dir) if n != "null"]
        return os.path.join(log_dir, logs[0]) if logs else None

    log = wait_for("the run's log", running_log, STEP_TIMEOUT, s.alive)
    s.keys(main, "ctrl+o")
    dialog = wait_for("the Open dialog", s.other_windows, STEP_TIMEOUT, s.alive)
    check(len(dialog) == 1, "windows over the main window: %s" % dialog)
    dialog = dialog[0]
    os.remove(hold)
    wait_for("the end lines of the run's log", lambda: "End of Backup project" in read_lines(log),
             120, s.alive)
    # Time for the end of the run to reach the window: nothing comes over
    # the dialog.
    time.sleep(2)
    check(s.other_windows() == [dialog], "the end of the run came over the Open dialog: %s" % s.other_windows())
    s.screenshot("root", "end-during-dialog-waiting.png")

    s.keys(dialog, "Escape")
    wait_for("the Open dialog to close", lambda: dialog not in s.windows(), STEP_TIMEOUT, s.alive)
    box = wait_for("the end message once the dialog is closed", s.other_windows, STEP_TIMEOUT, s.alive)[0]
    s.screenshot(box, "end-during-dialog-message.png")
    s.keys(box, "Return")
    wait_for("the end message to close", lambda: box not in s.windows(), STEP_TIMEOUT, s.alive)
    check(s.main_window() == main, "the main window is gone")


# --- case 6 -------------------------------------------------------------------------

# Centre of the Preferences tab's "Delete log files" button in the main
# window: the tab widget's page starts below the menu bar and the tab bar.
CLEAR_LOGS_BUTTON = (355 + 75, 22 + 27 + 274 + 16)


def case_delete_logs(s):
    """"Delete log files": a name typed in the chooser and Return, or the
    chooser's own button, delete nothing before a question that counts the
    files, whose default (Return) keeps them."""
    log_dir = s.path("tallowmere", "log")
    os.makedirs(log_dir)
    logs = ["tallowmereLog_20260101_1200000.log", "tallowmereLog_20260102_1200000.log"]
    for name in logs:
        with open(os.path.join(log_dir, name), "w") as f:
            f.write("a log line\n")

    s.start()
    main = s.wait_main_window()
    wait_for("the start-up (example project written)",
             lambda: os.path.exists(s.path("tallowmere", "projects", "Tallowmere.xml")), STEP_TIMEOUT, s.alive)
    s.keys(main, "ctrl+comma")

    def choose(name):
        s.xdotool("mousemove", "--window", str(main), str(CLEAR_LOGS_BUTTON[0]), str(CLEAR_LOGS_BUTTON[1]))
        s.xdotool("click", "1")
        chooser = wait_for("the chooser of logs to delete", s.other_windows, STEP_TIMEOUT, s.alive)[0]
        s.xdotool("windowfocus", "--sync", str(chooser))
        r = s.xdotool("type", "--delay", "40", name)
        check(r.returncode == 0, "xdotool type failed: " + r.stderr)
        s.keys(chooser, "Return")
        wait_for("the chooser to close", lambda: chooser not in s.windows(), STEP_TIMEOUT, s.alive)
        return wait_for("the question before deleting", s.other_windows, STEP_TIMEOUT, s.alive)[0]

    # Return in the chooser asks; Return again (No, the default) keeps it.
    box = choose(logs[0])
    s.screenshot(box, "delete-logs-question.png")
    check(os.path.exists(os.path.join(log_dir, logs[0])), "the log went before the question was answered")
    s.keys(box, "Return")
    wait_for("the question to close", lambda: box not in s.windows(), STEP_TIMEOUT, s.alive)
    time.sleep(0.5)
    check(sorted(os.listdir(log_dir)) == logs, "No deleted a log: %s" % sorted(os.listdir(log_dir)))

    # Yes deletes that one log, and only it.
    box = choose(logs[0])
    s.keys(box, "alt+y")
    wait_for("the log to go after Yes", lambda: not os.path.exists(os.path.join(log_dir, logs[0])),
             STEP_TIMEOUT, s.alive)
    check(sorted(os.listdir(log_dir)) == logs[1:], "logs left: %s" % sorted(os.listdir(log_dir)))


# --- case 7 -------------------------------------------------------------------------

class HungVolume:
    """A volume that stops answering, as a network share that hangs: a FUSE
    mount whose server (this process, which never reads its requests) never
    replies, so every look below it blocks until the volume goes. Mounting
    needs root and /dev/fuse; the case is skipped without them."""

    def __init__(self, path):
        self.path = path
        self.fd = None

    def __enter__(self):
        if os.geteuid() != 0 or not os.path.exists("/dev/fuse"):
            print("SKIP: mounting a FUSE volume needs root and /dev/fuse")
            raise SystemExit(77)
        os.makedirs(self.path)
        self.fd = os.open("/dev/fuse", os.O_RDWR | os.O_CLOEXEC)
        libc = ctypes.CDLL(None, use_errno=True)
        options = "fd=%d,rootmode=40000,user_id=%d,group_id=%d" % (self.fd, os.getuid(), os.getgid())
        ms_nosuid, ms_nodev = 2, 4
        if libc.mount(b"tallowmere-e2e", os.fsencode(self.path), b"fuse.tallowmere-e2e",
                      ms_nosuid | ms_nodev, options.encode()) != 0:
            error = ctypes.get_errno()
            os.close(self.fd)
            self.fd = None
            print("SKIP: no FUSE mount here: %s" % os.strerror(error))
            raise SystemExit(77)
        return self

    def __exit__(self, exc_type, exc, tb):
        # The looks still blocked below it fail once it goes.
        if self.fd is not None:
            ctypes.CDLL(None, use_errno=True).umount2(os.fsencode(self.path), 2)  # MNT_DETACH
            os.close(self.fd)
            self.fd = None
        return False


def case_hung_volume(s):
    """Ten unchecked jobs whose Where lies on a volume that hangs, before
    three checked jobs on local folders: the window keeps answering, Ctrl+E
    runs the three local jobs, and the program ends on the close question."""
    data = os.path.join(s.tmp, "data")
    what = os.path.join(data, "what")
    os.makedirs(os.path.join(what, "sub"))
    for name in ("a.txt", "sub/b.txt"):
        with open(os.path.join(what, name), "w") as f:
            f.write(name * 10)
    nas = os.path.join(s.tmp, "nas")
    local = [os.path.join(data, "where%d" % i) for i in range(3)]
    for where in local:
        os.makedirs(where)
    with HungVolume(nas):
        jobs = [job(0, 0, what, os.path.join(nas, "backup%d" % i)) for i in range(10)]
        jobs += [job(2, 0, what, where) for where in local]
        write_project(s.path("tallowmere", "projects", "Tallowmere.xml"), jobs)

        s.start()
        main = s.wait_main_window()
        log_dir = s.path("tallowmere", "log")
        wait_for("the start-up (log folder made)", lambda: os.path.isdir(log_dir), STEP_TIMEOUT, s.alive)
        # Past the 1.5 s after which a look that hangs counts as absent, and
        # a few readiness ticks more.
        time.sleep(3)

        s.keys(main, "ctrl+e")
        box = wait_for("a message after Ctrl+E", s.other_windows, 60, s.alive)[0]
        logs = [n for n in os.listdir(log_dir) if n != "null"]
        check(len(logs) == 1, "the run was refused (logs: %s)" % logs)
        lines = read_lines(os.path.join(log_dir, logs[0]))
        check("End of Backup project" in lines, "the message came before the end of the run")
        check(not any(l.startswith(ERROR_PREFIXES) for l in lines), "the run logged errors")
        def files(root):
            return {rel: v[2] for rel, v in describe(root).items() if v[0] == "file"}
        for where in local:
            check(files(where) == files(what), "%s is not a copy of What" % where)
        s.keys(box, "Return")
        wait_for("the end message to close", lambda: box not in s.windows(), STEP_TIMEOUT, s.alive)

        # The looks still held by the volume do not keep the program from
        # ending.
        s.keys(main, "ctrl+q")
        box = wait_for("the question on closing", s.other_windows, STEP_TIMEOUT, s.alive)[0]
        s.keys(box, "alt+y")
        wait_for("the program to end after Yes", lambda: s.proc.poll() is not None, STEP_TIMEOUT)
        check(s.proc.returncode == 0, "the program ended with code %s" % s.proc.returncode)

# --- the type box from the keyboard ---------------------------------------------------

def case_type_keys(s):
    """The type box from the keyboard, with a window manager: F2, Down,
    Return chooses Synchro; Alt+Down, Escape keeps the type. Once the list
    has closed, Down goes to the next row and Space steps its Y/N box: no
    key changes a type (Clean would erase What and reset the options).
    Closing then asks whether to save, which Alt+S answers."""
    s.start_window_manager()
    what = s.path("what")
    where = s.path("where")
    os.makedirs(what)
    os.makedirs(where)
    project = s.path("tallowmere", "projects", "Tallowmere.xml")
    write_project(project, [job(2, 0, what, where, m_spinBox_DeltaSecond=7, m_checkBox_Archive=1,
                                m_checkBox_DeleteFiles=1) for _ in range(3)])
    s.start()
    main = s.wait_main_window()
    wait_for("the splash screen to close", lambda: not s.other_windows(), STEP_TIMEOUT, s.alive)

    def press(*keys):
        # To the window that has the keyboard (the list once it is open).
        r = s.xdotool("key", "--clearmodifiers", "--delay", "60", *keys)
        check(r.returncode == 0, "xdotool key failed: " + r.stderr)

    def list_open(opening):
        press(opening)
        wait_for("the type list to open after " + opening, s.other_windows, STEP_TIMEOUT, s.alive)

    def list_closed():
        wait_for("the type list to close", lambda: not s.other_windows(), STEP_TIMEOUT, s.alive)

    # A click on the first row's State cell: the table has the focus, the
    # first row is current.
    s.xdotool("windowfocus", "--sync", str(main))
    s.xdotool("mousemove", "--window", str(main), "790", "118", "click", "1")
    time.sleep(0.3)

    list_open("F2")
    press("Down", "Return")
    list_closed()
    press("Down", "space")       # the second row, unchecked
    list_open("alt+Down")
    press("Escape")
    list_closed()
    press("Down", "space")       # the third row, unchecked
    time.sleep(0.5)              # (a Clean job would lose its What at the next tick)

    s.keys(main, "ctrl+q")
    box = wait_for("the question on closing", s.other_windows, STEP_TIMEOUT, s.alive)[0]
    s.screenshot(box, "type-keys-close-question.png")
    s.keys(box, "alt+s")
    wait_for("the program to end after Alt+S", lambda: s.proc.poll() is not None, STEP_TIMEOUT)
    check(s.proc.returncode == 0, "the program ended with code %s" % s.proc.returncode)

    jobs = [fields for _, fields in project_jobs(project)]
    check(len(jobs) == 3, "the project holds %d jobs" % len(jobs))
    seen = [(j["m_comboBoxBackupType"], j["m_checkBoxeYN"], j["m_labelWhatToBackup"]) for j in jobs]
    check(seen == [("1", "2", what), ("0", "0", what), ("0", "0", what)],
          "saved (type, Y/N, What) of the jobs: %s" % seen)
    check([j["m_spinBox_DeltaSecond"] for j in jobs[1:]] == ["7", "7"]
          and [j["m_checkBox_Archive"] for j in jobs[1:]] == ["1", "1"],
          "the options of the jobs whose type stayed were reset: %s" % jobs[1:])


# --- main ---------------------------------------------------------------------------

CASES = {
    "first-start": case_first_start,
    "run": case_run,
    "close-unsaved": case_close_unsaved,
    "stop-run": case_stop_run,
    "end-during-dialog": case_end_during_dialog,
    "delete-logs": case_delete_logs,
    "hung-volume": case_hung_volume,
    "type-keys": case_type_keys,
}
CASES.update(signalcases.CASES)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--artifacts", required=True)
    # The fault library, which holds a run still (Session.hold_copies).
    parser.add_argument("--faultshim", required=True)
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()

    # An interrupted case still ends its processes and removes its folder.
    def interrupted(signum, frame):
        raise Failure("interrupted by signal %d" % signum)
    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, interrupted)

    started = time.monotonic()
    try:
        with Session(os.path.abspath(args.app), args.case, os.path.abspath(args.artifacts),
                     os.path.abspath(args.faultshim)) as s:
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
