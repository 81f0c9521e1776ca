"""Generated What and Where trees, and records of trees to compare them."""

import hashlib
import os
import random
import stat
import subprocess

from xsession import check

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
    folders = {f.rsplit("/", 1)[0] for f in files} | {"", "/empty", "/empty/inner", "/deep",
                                                      "/deep/er", "/photos", "/docs"}
    times = {rel: BASE + 1000 * k for k, rel in enumerate(sorted(folders))}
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


def many_files(base, name, folders, per_folder):
    """A What tree of many small files, long enough to copy that a run of
    it can be stopped halfway, and an empty Where."""
    t = Trees(base, name, 0)
    for i in range(folders):
        folder = "%s/folder %03d" % (t.what, i)
        os.makedirs(folder)
        for k in range(per_folder):
            with open("%s/file %03d" % (folder, k), "wb") as f:
                f.write(b"%d.%d\n" % (i, k) * 8)
    return t
