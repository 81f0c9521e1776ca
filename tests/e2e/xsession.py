"""One end-to-end session: a private X server, a private home and the program.

Every case gets a fresh temporary folder holding the home directory, the X
authority file and the program's output, its own Xvfb (the display number is
chosen by the server, -displayfd), and ends every process it started by its
id. Waiting is always for a condition with a deadline.
"""

import ctypes
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77

# Deadlines are generous so that a loaded machine does not fail a case;
# a working program meets them in a fraction of the time.
WINDOW_TIMEOUT = 60.0
STEP_TIMEOUT = 30.0
POLL = 0.05
# The main window has a fixed size; every window of the program carries its
# name in the title, so the size tells the main window apart.
MAIN_SIZE = (850, 415)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(what, predicate, timeout=STEP_TIMEOUT, alive=None):
    """Polls predicate until it returns a true value, which is returned.

    alive, when given, is called on every round and may raise a Failure
    (the program has ended unexpectedly)."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if alive is not None:
            alive()
        if time.monotonic() > deadline:
            raise Failure("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(POLL)


def _die_with_parent():
    # Runs in the child before exec: if the harness itself is killed (a CTest
    # timeout), the kernel ends the child too.
    libc = ctypes.CDLL(None, use_errno=True)
    PR_SET_PDEATHSIG = 1
    libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)
    if os.getppid() == 1:
        os._exit(1)


def stop_process(proc, grace=5.0):
    """Ends one process that this harness started, by its id."""
    if proc is None or proc.poll() is not None:
        return
    try:
        os.kill(proc.pid, signal.SIGTERM)
        proc.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        os.kill(proc.pid, signal.SIGKILL)
        proc.wait()
    except ProcessLookupError:
        pass


def _xauthority(path):
    """Writes an authority file with one cookie valid for any display number
    (family FamilyWild, empty address and number), so that the cookie can be
    made before the server has chosen its display."""
    def field(data):
        return len(data).to_bytes(2, "big") + data
    cookie = os.urandom(16)
    entry = ((0xFFFF).to_bytes(2, "big") + field(b"") + field(b"")
             + field(b"MIT-MAGIC-COOKIE-1") + field(cookie))
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
    with os.fdopen(fd, "wb") as f:
        f.write(entry)


def require(*tools):
    """Ends the case as skipped when a tool it needs is not installed."""
    for tool in tools:
        if shutil.which(tool) is None:
            print("SKIP: %s is not installed" % tool)
            raise SystemExit(SKIP)


class Session:
    def __init__(self, app, name, artifacts, faultshim):
        self.app = app
        self.name = name
        self.artifacts = artifacts
        self.faultshim = faultshim
        self.tmp = None
        self.xvfb = None
        self.proc = None
        self.display = None
        self.env = None
        self._app_log = None
        self._xvfb_log = None
        self.wm = None
        self._wm_log = None

    # -- set-up and clean-up ------------------------------------------------

    def __enter__(self):
        require("Xvfb", "xdotool", "import", "identify")
        self.tmp = tempfile.mkdtemp(prefix="tallowmere-e2e-%s-" % self.name)
        try:
            self._set_up()
        except BaseException:
            self.__exit__(*sys.exc_info())
            raise
        return self

    def _set_up(self):
        self.home = os.path.join(self.tmp, "home")
        os.mkdir(self.home)
        runtime = os.path.join(self.tmp, "runtime")
        os.mkdir(runtime, 0o700)
        xauth = os.path.join(self.tmp, "Xauthority")
        _xauthority(xauth)
        self._start_xvfb(xauth)

        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "XDG_", "LC_", "WAYLAND_", "DBUS_", "SESSION_MANAGER"))}
        env.update({
            "HOME": self.home,
            "DISPLAY": ":%d" % self.display,
            "XAUTHORITY": xauth,
            "XDG_RUNTIME_DIR": runtime,
            "LANG": "C.UTF-8",
            # The unit tests run offscreen; here the program meets a real X
            # server.
            "QT_QPA_PLATFORM": "xcb",
        })
        self.env = env
        os.makedirs(self.artifacts, exist_ok=True)

    def __exit__(self, exc_type, exc, tb):
        failed = exc_type is not None and not issubclass(exc_type, SystemExit)
        if failed and self.env is not None and self.xvfb.poll() is None:
            # What the screen showed when the case failed.
            try:
                self.screenshot("root", "%s-failure.png" % self.name)
            except (OSError, subprocess.SubprocessError):
                pass
        stop_process(self.proc)
        stop_process(self.wm)
        stop_process(self.xvfb)
        for f in (self._app_log, self._xvfb_log, self._wm_log):
            if f is not None:
                f.close()
        if failed:
            for title, name in (("Xvfb", "xvfb.txt"), ("program", "program-output.txt")):
                path = os.path.join(self.tmp, name)
                if os.path.exists(path):
                    with open(path, errors="replace") as f:
                        text = f.read().strip()
                    if text:
                        print("--- %s output ---\n%s\n---" % (title, text))
        if self.tmp:
            shutil.rmtree(self.tmp, ignore_errors=True)
        return False

    def _start_xvfb(self, xauth):
        read_end, write_end = os.pipe()
        self._xvfb_log = open(os.path.join(self.tmp, "xvfb.txt"), "w")
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-auth", xauth, "-nolisten", "tcp",
             "-screen", "0", "1280x1024x24", "-noreset"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=self._xvfb_log,
            stderr=subprocess.STDOUT, preexec_fn=_die_with_parent)
        os.close(write_end)
        text = b""
        deadline = time.monotonic() + WINDOW_TIMEOUT
        try:
            while not text.endswith(b"\n"):
                left = deadline - time.monotonic()
                check(left > 0, "Xvfb did not report its display in time")
                ready, _, _ = select.select([read_end], [], [], left)
                if ready:
                    chunk = os.read(read_end, 64)
                    check(chunk, "Xvfb ended before it reported its display")
                    text += chunk
        finally:
            os.close(read_end)
        self.display = int(text.strip())

    def start_window_manager(self):
        """Starts openbox on the display, as a desktop has a window manager
        (focus, frames); returns once it manages the screen."""
        require("openbox", "xprop")
        self._wm_log = open(os.path.join(self.tmp, "openbox.txt"), "w")
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env, cwd=self.home,
                                   stdin=subprocess.DEVNULL, stdout=self._wm_log,
                                   stderr=subprocess.STDOUT, preexec_fn=_die_with_parent)

        def managing():
            r = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                               capture_output=True, text=True, timeout=STEP_TIMEOUT)
            return "window id" in r.stdout

        wait_for("openbox to manage the screen", managing, WINDOW_TIMEOUT)

    # -- the program ----------------------------------------------------------

    def hold_copies(self, below, after):
        """Makes the program, once started, hold its run still: after that
        many files copied below the folder, each later copy waits before
        it takes its name for as long as the file returned exists (the
        fault library, preloaded). A small tree then lasts as long as a
        case needs."""
        hold = os.path.join(self.tmp, "hold")
        open(hold, "w").close()
        self.env.update({
            "LD_PRELOAD": self.faultshim,
            "FAULTSHIM_HOLD_UNDER": os.path.realpath(below),
            "FAULTSHIM_HOLD_FILE": hold,
            "FAULTSHIM_HOLD_AFTER": str(after),
        })
        return hold

    def start(self):
        self._app_log = open(os.path.join(self.tmp, "program-output.txt"), "ab")
        self.proc = subprocess.Popen([self.app], env=self.env, cwd=self.home,
                                     stdin=subprocess.DEVNULL, stdout=self._app_log,
                                     stderr=subprocess.STDOUT, preexec_fn=_die_with_parent)
        return self.proc

    def alive(self):
        code = self.proc.poll()
        if code is not None:
            raise Failure("the program ended unexpectedly with code %s" % code)

    def path(self, *parts):
        return os.path.join(self.home, *parts)

    # -- X ------------------------------------------------------------------------

    def xdotool(self, *args, timeout=STEP_TIMEOUT):
        return subprocess.run(["xdotool"] + list(args), env=self.env, capture_output=True,
                              text=True, timeout=timeout)

    def windows(self):
        """The program's mapped windows, as {id: (name, width, height)}."""
        r = self.xdotool("search", "--onlyvisible", "--pid", str(self.proc.pid))
        found = {}
        for line in r.stdout.split():
            wid = int(line)
            name = self.xdotool("getwindowname", str(wid)).stdout.rstrip("\n")
            geo = self.xdotool("getwindowgeometry", "--shell", str(wid)).stdout
            size = dict(re.findall(r"^(WIDTH|HEIGHT)=(\d+)$", geo, re.M))
            if "WIDTH" not in size:
                continue  # unmapped between the two questions
            found[wid] = (name, int(size["WIDTH"]), int(size["HEIGHT"]))
        return found

    def main_window(self, windows=None):
        windows = self.windows() if windows is None else windows
        ids = [w for w, (name, width, height) in windows.items()
               if name == "Tallowmere" and (width, height) == MAIN_SIZE]
        return ids[0] if len(ids) == 1 else None

    def wait_main_window(self):
        return wait_for("the window named Tallowmere", self.main_window, WINDOW_TIMEOUT, self.alive)

    def other_windows(self):
        """Mapped windows of the program other than the main window."""
        windows = self.windows()
        main = self.main_window(windows)
        return [w for w in windows if w != main]

    def keys(self, window, *keys):
        """Gives the keyboard focus to window and types keys, as a user would."""
        self.xdotool("windowfocus", "--sync", str(window))
        r = self.xdotool("key", "--clearmodifiers", "--delay", "40", *keys)
        check(r.returncode == 0, "xdotool key failed: " + r.stderr)

    def screenshot(self, window, name):
        path = os.path.join(self.artifacts, name)
        r = subprocess.run(["import", "-window", str(window), path], env=self.env,
                           capture_output=True, text=True, timeout=STEP_TIMEOUT)
        if r.returncode != 0:
            return None
        return path


def colours(image):
    """The number of distinct colours of an image file (1 for a blank one)."""
    r = subprocess.run(["identify", "-format", "%k", image], capture_output=True, text=True,
                       timeout=STEP_TIMEOUT)
    check(r.returncode == 0, "identify failed: " + r.stderr)
    return int(r.stdout.strip())
