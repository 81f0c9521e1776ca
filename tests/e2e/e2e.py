#!/usr/bin/env python3
"""End-to-end cases: the built program, started as a user starts it, in its
own X server, used through its keyboard shortcuts.

    e2e.py --app PATH --artifacts DIR CASE

CASE is one of: first-start, run, close-unsaved. Exit status 0 on success,
1 on failure, 77 when a tool the cases need is missing.
"""

import argparse
import hashlib
import os
import random
import re
import shutil
import stat
import subprocess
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


# --- trees and project files ----------------------------------------------------

DAY = 86400
BASE = 1600000000  # fixed times keep the trees the same from run to run


def write_file(path, data, mtime):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    os.utime(path, (mtime, mtime))


def describe(root, skip=None):
    """Every entry below root (the root as ""), by relative path: kind,
    whole-second modification time, and for files the content's digest."""
    out = {}

    def one(path):
        st = os.lstat(path)
        if stat.S_ISDIR(st.st_mode):
            return ("dir", int(st.st_mtime))
        if stat.S_ISREG(st.st_mode):
            with open(path, "rb") as f:
                digest = hashlib.sha1(f.read()).hexdigest()
            return ("file", int(st.st_mtime), digest)
        return ("other", int(st.st_mtime))

    out[""] = one(root)
    for folder, dirs, files in os.walk(root):
        rel_folder = os.path.relpath(folder, root)
        rel_folder = "" if rel_folder == "." else "/" + rel_folder
        if skip is not None:
            dirs[:] = [d for d in dirs if not skip(rel_folder + "/" + d)]
        for name in dirs + files:
            rel = rel_folder + "/" + name
            out[rel] = one(os.path.join(root, rel[1:]))
    return out


def untouched(root):
    """A record of root precise enough to tell that nothing in it changed:
    names, kinds, contents, sizes, permissions and times to the nanosecond."""
    out = {}
    for folder, dirs, files in os.walk(root):
        for name in [""] + dirs + files:
            path = os.path.join(folder, name) if name else folder
            st = os.lstat(path)
            data = b""
            if stat.S_ISREG(st.st_mode):
                with open(path, "rb") as f:
                    data = f.read()
            out[os.path.relpath(path, root)] = (st.st_mode, st.st_size, st.st_mtime_ns,
                                                hashlib.sha1(data).hexdigest())
    return out


def first_difference(ours, theirs, ours_name, theirs_name):
    for key in sorted(set(ours) | set(theirs)):
        if key not in theirs:
            return "only in %s: %r" % (ours_name, key)
        if key not in ours:
            return "only in %s: %r" % (theirs_name, key)
        if ours[key] != theirs[key]:
            return "%r differs: %s %s / %s %s" % (key, ours_name, ours[key], theirs_name, theirs[key])
    return None


def copy_tree(source, target):
    r = subprocess.run(["cp", "-a", source + "/.", target], capture_output=True, text=True)
    check(r.returncode == 0, "cp failed: " + r.stderr)


def set_directory_times(root, times):
    """Gives each directory of root listed in times (relative path -> time)
    that time, deepest first."""
    for rel in sorted(times, key=len, reverse=True):
        path = root + rel
        if os.path.isdir(path):
            os.utime(path, (times[rel], times[rel]))


def xml_attr(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;"))


JOB_FIELDS = [
    ("m_checkBoxeYN", "int"), ("m_comboBoxBackupType", "int"),
    ("m_labelWhatToBackup", "text"), ("m_labelWhereToBackup", "text"),
    ("m_checkBox_UpdatePermissions", "bool"), ("m_checkBox_UpdateMissingDirectories", "bool"),
    ("m_checkBox_UpdateMissingfiles", "bool"), ("m_checkBox_DeleteDirectories", "bool"),
    ("m_checkBox_DeleteFiles", "bool"), ("m_checkBox_Archive", "bool"),
    ("m_checkBox_UpdateOnFileSize", "bool"), ("m_checkBox_UpdateOnModifiedDate", "bool"),
    ("m_spinBox_DeltaSecond", "int"),
]


def write_project(path, jobs):
    """Writes a project file in the program's own format: one element per
    job, one element per field, each with its one typed attribute."""
    lines = ["<!DOCTYPE Tallowmere_Project>", '<TallowmereProject version="1.0">']
    for n, job in enumerate(jobs, 1):
        lines.append(" <Job%d>" % n)
        for name, kind in JOB_FIELDS:
            lines.append('  <%s %s="%s"/>' % (name, kind, xml_attr(str(job[name]))))
        for name in ("m_excludeDir", "m_excludeFiles"):
            for pattern in job.get(name, []):
                lines.append('  <%s text="%s"/>' % (name, xml_attr(pattern)))
        lines.append(" </Job%d>" % n)
    lines.append("</TallowmereProject>")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def job(check_state, kind, what, where, **options):
    j = {"m_checkBoxeYN": check_state, "m_comboBoxBackupType": kind,
         "m_labelWhatToBackup": what, "m_labelWhereToBackup": where,
         "m_checkBox_UpdatePermissions": 1, "m_checkBox_UpdateMissingDirectories": 1,
         "m_checkBox_UpdateMissingfiles": 1, "m_checkBox_DeleteDirectories": 0,
         "m_checkBox_DeleteFiles": 0, "m_checkBox_Archive": 0,
         "m_checkBox_UpdateOnFileSize": 1, "m_checkBox_UpdateOnModifiedDate": 1,
         "m_spinBox_DeltaSecond": 4}
    j.update(options)
    return j


class Trees:
    """Generated What and Where trees of one job."""

    def __init__(self, base, name, seed):
        self.what = os.path.join(base, name + " what")
        self.where = os.path.join(base, name + " where")
        os.makedirs(self.what)
        os.makedirs(self.where)
        self.random = random.Random(seed)

    def content(self, tag):
        size = self.random.randrange(0, 3000)
        return tag.encode() + b"\n" + bytes(self.random.getrandbits(8) for _ in range(size))

    def what_file(self, rel, tag="what"):
        mtime = BASE + self.random.randrange(DAY * 300)
        write_file(self.what + rel, self.content(tag + rel), mtime)
        return mtime

    def where_file(self, rel, data, mtime):
        write_file(self.where + rel, data, mtime)

    def read(self, root, rel):
        with open(root + rel, "rb") as f:
            return f.read()


DIRS = ["", "/photos", "/photos/2024 été", "/docs", "/docs/数据", "/a  b", "/deep/er/still"]


def mirror_trees(base, name, seed):
    """What with files in nested folders; Where as an older backup of it:
    equal, stale and same-time-other-size copies, and files and folders that
    What no longer has."""
    t = Trees(base, name, seed)
    files = []
    for i in range(36):
        rel = "%s/file %d%s" % (t.random.choice(DIRS), i, t.random.choice([".txt", ".jpg", "", ".dat"]))
        t.what_file(rel)
        files.append(rel)
    os.makedirs(t.what + "/empty/inner")
    for i, rel in enumerate(files):
        mtime = int(os.stat(t.what + rel).st_mtime)
        if i % 4 == 0:    # already backed up
            t.where_file(rel, t.read(t.what, rel), mtime)
        elif i % 4 == 1:  # an older copy
            t.where_file(rel, b"old " + t.content("old"), mtime - 3 * DAY)
        elif i % 8 == 2:  # same time, other size
            t.where_file(rel, t.read(t.what, rel) + b"+", mtime)
    for rel in ["/obsolete.txt", "/docs/old notes.txt", "/gone/sub/file.bin", "/gone/x.dat",
                "/photos/removed é.jpg"]:
        t.where_file(rel, t.content("where only" + rel), BASE - DAY)
    os.makedirs(t.where + "/gone empty/deeper")
    # A previous backup left Where's folders with What's times.
    times = {rel: BASE + 1000 * k for k, rel in enumerate(sorted(set(
        os.path.dirname(f) for f in files) | {""} | {"/empty", "/empty/inner", "/deep", "/deep/er",
                                                       "/photos", "/docs"}))}
    set_directory_times(t.what, times)
    set_directory_times(t.where, times)
    return t


def move_trees(base, name, seed):
    """What with files to move, files and a folder that the job's patterns
    exclude, and a file whose Where copy is newer; Where with an older copy
    of one file, that newer copy and a file of its own."""
    t = Trees(base, name, seed)
    for rel in ["/inbox/letter 1.txt", "/inbox/letter 2.txt", "/scans/2024/page 1.png",
                "/scans/2024/page 2.png", "/top.txt", "/notes/é ü.md", "/notes/kept.txt",
                "/inbox/draft.tmp", "/top.TMP", "/Cache/blob.bin", "/Cache/deep/x.bin"]:
        t.what_file(rel)
    os.makedirs(t.what + "/empty")
    kept = int(os.stat(t.what + "/notes/kept.txt").st_mtime)
    t.where_file("/notes/kept.txt", t.content("newer in where"), kept + 3600)
    page = int(os.stat(t.what + "/scans/2024/page 1.png").st_mtime)
    t.where_file("/scans/2024/page 1.png", t.content("older in where"), page - DAY)
    t.where_file("/already there.txt", t.content("where's own"), BASE)
    return t


# --- the run log ---------------------------------------------------------------------

TIME_STAMP = re.compile(r"^Time stamp : \d{4}_\d\d_\d\d \d\dh \d\dmn \d\ds \d{2,3}ms$")
ENGINE_LINE = re.compile(
    r"^(Creating|Error while creating|Deleting|Error while deleting|Copying|Error while copying"
    r"|Fixing permissions|Error while fixing permissions|Archiving"
    r"|Due to the previous error, the following file has not been deleted) : (/.*)$")
TEST_RUN_LINE = ("As the Y/N checkbox of the job was partially checked, this is a test of backup. "
                 "Nothing have been done for this job, only the following log.")
SKIPPED_LINE = "As the Y/N checkbox of the job was not checked, nothing have been done for this job."
ERROR_PREFIXES = ("Error :", "Error while ", "Due to the previous error, the following file has not been deleted : ")
TYPES = ["Mirror", "Synchro", "Clean", "Move"]


def parse_log(path, project, jobs):
    """Checks that every line of a run log is one the program writes, in its
    order, and returns each job's engine lines as (action, path) lists."""
    lines = read_lines(path)
    check(lines[-1] == "", "the log does not end with a line end")
    lines = lines[:-1]
    check(lines[:2] == ["This is a file log of Tallowmere backup", "Name of this file log : " + path],
          "log header: %r" % lines[:2])
    check(TIME_STAMP.match(lines[2]), "log header time stamp: %r" % lines[2])
    check(lines[3:6] == ["Tallowmere project : ", project, ""], "log header project: %r" % lines[3:6])
    check(lines[-2:] != [] and TIME_STAMP.match(lines[-2]) and lines[-1] == "End of Backup project",
          "log end: %r" % lines[-2:])

    engine = {}
    i = 6
    for n, j in enumerate(jobs, 1):
        state = j["m_checkBoxeYN"]
        expected = ["Begin of Job #%d" % n]
        check(lines[i] == expected[0], "line %d: %r, expected %r" % (i, lines[i], expected[0]))
        i += 1
        if state in (1, 2):
            check(TIME_STAMP.match(lines[i]), "line %d: %r, expected a time stamp" % (i, lines[i]))
            i += 1
        head = ["WhatDir : " + j["m_labelWhatToBackup"], "WhereDir : " + j["m_labelWhereToBackup"],
                "Backup type : " + TYPES[j["m_comboBoxBackupType"]]]
        if state == 1:
            head.append(TEST_RUN_LINE)
        elif state == 0:
            head.append(SKIPPED_LINE)
        check(lines[i:i + len(head)] == head, "job %d lines %r, expected %r" % (n, lines[i:i + len(head)], head))
        i += len(head)
        engine[n] = []
        while i < len(lines) and not TIME_STAMP.match(lines[i]):
            m = ENGINE_LINE.match(lines[i])
            check(m, "line %d of the log is not one of the program's: %r" % (i, lines[i]))
            engine[n].append((m.group(1), m.group(2)))
            i += 1
        check(lines[i + 1:i + 3] == ["End of Job #%d" % n, ""],
              "job %d ends with %r" % (n, lines[i + 1:i + 3]))
        i += 3
    check(i == len(lines) - 2, "unexpected lines after the last job: %r" % lines[i:-2])
    return engine


def paths_of(lines, action, root=None):
    out = {p for a, p in lines if a == action}
    if root is not None:
        out = {p[len(root):] for p in out if p == root or p.startswith(root + "/")}
    return out


def check_paths(logged, actual, what):
    """The paths named by a kind of log line are exactly those that changed."""
    if logged != actual:
        raise Failure("%s: logged but not done %s; done but not logged %s"
                      % (what, sorted(logged - actual), sorted(actual - logged)))


def errors_of(lines):
    return [(a, p) for a, p in lines if (a + " : ").startswith(ERROR_PREFIXES)]


def changed_files(before, after):
    """Files of after that are new or whose content or time changed."""
    return {rel for rel, v in after.items() if v[0] == "file" and before.get(rel) != v}


def gone(before, after):
    return {rel for rel in before if rel not in after}


# --- case 2 -------------------------------------------------------------------------

ARCHIVE_NAME = re.compile(r"^Archive_(\d{4})_(\d\d)_(\d\d)_(\d\d)H_(\d\d)'_(\d\d)$")


def case_run(s):
    """A prepared project, run with Ctrl+E: a Mirror job with deletion and
    archiving, a test run and a Move job, each checked against the trees."""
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
    not_archives = (lambda rel: rel == "/_._Archives")
    ours = describe(mirror.where, skip=not_archives)
    ours.pop("/_._Archives", None)
    diff = first_difference(ours, describe(theirs_where), "Mirror's Where", "rsync's copy")
    check(diff is None, "Mirror: " + str(diff))
    check(untouched(mirror.what) == mirror_what, "Mirror changed its What tree")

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
    check(would_copy and where_only, "the test run's trees have nothing to do")
    copying = paths_of(lines, "Copying", test.where)
    to_archive = {p for p in copying if p.startswith("/_._Archives/")}
    check_paths(copying - to_archive, would_copy,
                "the test run's Copying lines do not name the files a run would write")
    folders = {p.split("/")[2] for p in to_archive}
    check(len(folders) == 1 and ARCHIVE_NAME.match(folders.pop()),
          "the test run's archive copies are not in one archive folder: %s" % sorted(to_archive))
    check_paths({"/" + p.split("/", 3)[3] for p in to_archive},
                {r for r in where_only if test_where[r][0] == "file"},
                "the test run's archive copies do not name the files a run would archive")
    check_paths(paths_of(lines, "Deleting", test.where), where_only,
                "the test run's Deleting lines do not name what a run would remove")
    check_paths(paths_of(lines, "Archiving", test.where), {r for r in where_only if test_where[r][0] == "file"},
                "the test run's Archiving lines do not name what a run would archive")

    # Job 3, Move: What keeps only what the rules keep; Where has the rest.
    kept_what = {"", "/inbox", "/inbox/draft.tmp", "/top.TMP", "/Cache", "/Cache/blob.bin", "/Cache/deep",
                 "/Cache/deep/x.bin", "/notes", "/notes/kept.txt"}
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
    s.start()
    main = s.wait_main_window()
    project = s.path("tallowmere", "projects", "Tallowmere.xml")
    preferences = s.path("tallowmere", "TallowmerePreferences.xml")
    wait_for("the example project", lambda: os.path.exists(project) and len(read_lines(project)) >= 64,
             STEP_TIMEOUT, s.alive)
    wait_for("the start-up (log folder made)", lambda: os.path.isdir(s.path("tallowmere", "log")),
             STEP_TIMEOUT, s.alive)
    with open(project, "rb") as f:
        saved = f.read()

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


CASES = {
    "first-start": case_first_start,
    "run": case_run,
    "close-unsaved": case_close_unsaved,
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
