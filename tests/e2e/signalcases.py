"""End-to-end cases of the signals a session sends the program: a logout's
or a service stop's SIGTERM, and a SIGHUP that `nohup` told it to ignore.
A signal never waits on a question: the run stops as the Stop button stops
it, the preferences are saved and the program ends."""

import os
import signal
import time
import xml.dom.minidom

from xsession import STEP_TIMEOUT, check, wait_for
from programfiles import RUN_STOPPED_LINE, copying_log, job, start_on_example_project, parse_log, read_lines, write_project
from trees import describe, many_files

def _recent_logs(preferences):
    doc = xml.dom.minidom.parse(preferences)
    return [e.getAttribute("text") for e in doc.documentElement.getElementsByTagName("recentLogFile")]


def _start_held_run(s, hup_ignored=False):
    """Starts the program on a project of one Mirror job of 100 files, and
    the run, held still after 20 copies (Session.hold_copies); returns
    (tree, project, jobs, log path, hold file)."""
    data = os.path.join(s.tmp, "data")
    tree = many_files(data, "Many", 10, 10)
    project = s.path("tallowmere", "projects", "Tallowmere.xml")
    jobs = [job(2, 0, tree.what, tree.where)]
    write_project(project, jobs)
    hold = s.hold_copies(tree.where, 20)
    if hup_ignored:
        # As `nohup` starts a program: SIGHUP ignored, which exec keeps.
        previous = signal.signal(signal.SIGHUP, signal.SIG_IGN)
        try:
            s.start()
        finally:
            signal.signal(signal.SIGHUP, previous)
    else:
        s.start()
    main = s.wait_main_window()
    log_dir = s.path("tallowmere", "log")
    wait_for("the start-up (log folder made)", lambda: os.path.isdir(log_dir), STEP_TIMEOUT, s.alive)
    s.keys(main, "ctrl+e")

    log = wait_for("the run to copy", lambda: copying_log(log_dir), STEP_TIMEOUT, s.alive)
    return tree, project, jobs, log, hold


def _ended(s, what):
    wait_for(what, lambda: s.proc.poll() is not None, STEP_TIMEOUT)
    check(s.proc.returncode == 0, "the program ended with code %s" % s.proc.returncode)


def case_signal_idle(s):
    """SIGTERM with a modified project and its close question open: the
    program ends at once, the question unanswered (the project file stays
    as it was), and the preferences are saved."""
    main, project, preferences, saved = start_on_example_project(s)
    if os.path.exists(preferences):
        os.remove(preferences)

    s.keys(main, "alt+j")  # a new job: the project now differs from its file
    s.keys(main, "ctrl+q")
    wait_for("the question on closing", s.other_windows, STEP_TIMEOUT, s.alive)
    s.proc.send_signal(signal.SIGTERM)
    _ended(s, "the program to end after SIGTERM")
    check(os.path.exists(preferences), "SIGTERM did not save the preferences")
    with open(project, "rb") as f:
        check(f.read() == saved, "SIGTERM answered the question: the project was saved")


def case_signal_run(s):
    """SIGTERM during a run: the run stops as the Stop button stops it and
    writes its end lines, the preferences (with the run's log among the
    recent ones) are saved, and the program ends; nothing is asked."""
    tree, project, jobs, log, hold = _start_held_run(s)
    preferences = s.path("tallowmere", "TallowmerePreferences.xml")
    s.proc.send_signal(signal.SIGTERM)
    # The held copy goes on once the stop is asked for; the run then ends
    # at its next stop test.
    time.sleep(0.5)
    os.remove(hold)
    _ended(s, "the program to end after SIGTERM during the run")

    lines = read_lines(log)
    check("End of Backup project" in lines, "the stopped run has no end line")
    check(RUN_STOPPED_LINE in lines, "the run was not stopped: it ran to its end")
    parse_log(log, project, jobs, stopped_at=1)
    copied = {rel: v for rel, v in describe(tree.where).items() if v[0] == "file"}
    files = {rel: v for rel, v in describe(tree.what).items() if v[0] == "file"}
    check(len(copied) < len(files), "the stopped run copied every file")
    for rel, v in copied.items():
        check(v[2] == files[rel][2], "the stopped run left a copy of %s that differs" % rel)
    check(os.path.exists(preferences), "SIGTERM did not save the preferences")
    check(log in _recent_logs(preferences), "the run's log is not among the recent logs saved")


def case_signal_nohup(s):
    """Started with SIGHUP ignored (`nohup`): a SIGHUP changes nothing, the
    run goes on to its end; a SIGTERM then ends the program."""
    tree, project, jobs, log, hold = _start_held_run(s, hup_ignored=True)
    s.proc.send_signal(signal.SIGHUP)
    # While the run is held it cannot end, so any window shown meanwhile is
    # a question the signal raised (as a close of the window once did).
    time.sleep(1)
    check(not s.other_windows(), "SIGHUP, ignored at start, raised a question during the run")
    os.remove(hold)
    wait_for("the run's end lines", lambda: "End of Backup project" in read_lines(log), STEP_TIMEOUT, s.alive)
    lines = read_lines(log)
    check(RUN_STOPPED_LINE not in lines, "SIGHUP stopped the run although it was ignored")
    parse_log(log, project, jobs)
    copied = {rel for rel, v in describe(tree.where).items() if v[0] == "file"}
    files = {rel for rel, v in describe(tree.what).items() if v[0] == "file"}
    check(copied == files, "the run did not copy every file: %d of %d" % (len(copied), len(files)))
    # The end message of the run is open; a signal still ends the program.
    s.proc.send_signal(signal.SIGTERM)
    _ended(s, "the program to end after SIGTERM")


CASES = {
    "signal-idle": case_signal_idle,
    "signal-run": case_signal_run,
    "signal-nohup": case_signal_nohup,
}
