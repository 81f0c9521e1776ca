"""The program's own files, as the cases write and read them: project
files and run logs."""

import os
import re
import xml.dom.minidom

from xsession import Failure, STEP_TIMEOUT, check, wait_for


def read_lines(path):
    with open(path, encoding="utf-8") as f:
        return f.read().split("\n")


def start_on_example_project(s):
    """Starts the program in a fresh home and waits for its start-up: the
    example project written and the log folder made. Returns the main
    window, the project's and the preferences' paths, and the project's
    bytes."""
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
    return main, project, preferences, saved


def copying_log(log_dir):
    """The path of the run's log in log_dir once it holds a "Copying : "
    line, else None."""
    logs = [n for n in os.listdir(log_dir) if n != "null"]
    if not logs:
        return None
    path = os.path.join(log_dir, logs[0])
    return path if any(l.startswith("Copying : ") for l in read_lines(path)) else None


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
    """One job's fields: the new-job options, then those given. check_state
    0, 1 or 2; kind 0 Mirror, 1 Synchro, 2 Clean, 3 Move."""
    j = {"m_checkBoxeYN": check_state, "m_comboBoxBackupType": kind,
         "m_labelWhatToBackup": what, "m_labelWhereToBackup": where,
         "m_checkBox_UpdatePermissions": 1, "m_checkBox_UpdateMissingDirectories": 1,
         "m_checkBox_UpdateMissingfiles": 1, "m_checkBox_DeleteDirectories": 0,
         "m_checkBox_DeleteFiles": 0, "m_checkBox_Archive": 0,
         "m_checkBox_UpdateOnFileSize": 1, "m_checkBox_UpdateOnModifiedDate": 1,
         "m_spinBox_DeltaSecond": 4}
    j.update(options)
    return j


TIME_STAMP = re.compile(r"^Time stamp : \d{4}_\d\d_\d\d \d\dh \d\dmn \d\ds \d{2,3}ms$")
ENGINE_LINE = re.compile(
    r"^(Creating|Error while creating|Deleting|Error while deleting|Copying|Error while copying"
    r"|Fixing permissions|Error while fixing permissions|Archiving"
    r"|Due to the previous error, the following file has not been deleted) : (/.*)$")
TEST_RUN_LINE = ("As the Y/N checkbox of the job was partially checked, this is a test of backup. "
                 "Nothing have been done for this job, only the following log.")
JOB_STOPPED_LINE = "Error : job not completed, the job was canceled by the user."
RUN_STOPPED_LINE = ("Error : Tallowmere project not totally completed, the backup was canceled "
                    "by the user.")
SKIPPED_LINE = "As the Y/N checkbox of the job was not checked, nothing have been done for this job."
ERROR_PREFIXES = ("Error :", "Error while ",
                  "Due to the previous error, the following file has not been deleted : ")
TYPES = ["Mirror", "Synchro", "Clean", "Move"]


def parse_log(path, project, jobs, stopped_at=None):
    """Checks that every line of a run log is one the program writes, in its
    order, and returns each job's engine lines as (action, path) lists.

    stopped_at: the number of the job during which the user stopped the run;
    the jobs after it are never announced."""
    lines = read_lines(path)
    check(lines[-1] == "", "the log does not end with a line end")
    lines = lines[:-1]
    check(lines[:2] == ["This is a file log of Tallowmere backup", "Name of this file log : " + path],
          "log header: %r" % lines[:2])
    check(TIME_STAMP.match(lines[2]), "log header time stamp: %r" % lines[2])
    check(lines[3:6] == ["Tallowmere project : ", project, ""], "log header project: %r" % lines[3:6])
    end = ["End of Backup project"]
    if stopped_at is not None:
        end.append(RUN_STOPPED_LINE)
        jobs = jobs[:stopped_at]
    check(len(lines) > len(end) and TIME_STAMP.match(lines[-len(end) - 1])
          and lines[-len(end):] == end, "log end: %r" % lines[-len(end) - 1:])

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
        check(lines[i:i + len(head)] == head,
              "job %d lines %r, expected %r" % (n, lines[i:i + len(head)], head))
        i += len(head)
        engine[n] = []
        while i < len(lines) and not TIME_STAMP.match(lines[i]):
            m = ENGINE_LINE.match(lines[i])
            if m is None and lines[i] == JOB_STOPPED_LINE and n == stopped_at:
                i += 1
                break
            check(m, "line %d of the log is not one of the program's: %r" % (i, lines[i]))
            engine[n].append((m.group(1), m.group(2)))
            i += 1
        check(n != stopped_at or lines[i - 1] == JOB_STOPPED_LINE,
              "job %d does not end with the stopped line" % n)
        check(lines[i + 1:i + 3] == ["End of Job #%d" % n, ""],
              "job %d ends with %r" % (n, lines[i + 1:i + 3]))
        i += 3
    check(i == len(lines) - len(end) - 1, "unexpected lines after the last job: %r"
          % lines[i:-len(end) - 1])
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
