"""Runs a program in a real xterm, with its stock settings, on a headless X server (Xvfb),
and types into it with real key events (xdotool). What the program writes is read back from
xterm's own log of its output, the terminal's modes with stty on its pseudo-terminal, and the
exit status from the shell that ran it."""

import os
import shutil
import subprocess
import tempfile
import time


def missing_tools():
    return [t for t in ("Xvfb", "xterm", "xdotool", "xclip") if not shutil.which(t)]


def wait_for(condition, timeout=15, every=0.05):
    end = time.time() + timeout
    while time.time() < end:
        if condition():
            return
        time.sleep(every)
    raise AssertionError("timed out waiting for %s" % getattr(condition, "__name__", condition))


class Display:
    """A headless X server on a display number that it chooses itself."""

    def __init__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            self.name = ":" + f.readline().strip()

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)


class Xterm:
    """One xterm window running `program` in `folder`; its output is logged, its pseudo-
    terminal's name, its modes before and after and the exit status are kept in a work
    folder."""

    _made = 0

    def __init__(self, display, program, folder, env=None, columns=80, rows=25):
        Xterm._made += 1
        self.display = display
        self.work = tempfile.mkdtemp(prefix="voxprep-xterm-")
        self.log = os.path.join(self.work, "log")
        self.title = "voxprep-xterm-%d-%d" % (os.getpid(), Xterm._made)
        w = self.work
        # The keyboard's Ctrl+C reaches the whole foreground group, this shell too: it waits
        # for the program's end and records it, as an interactive shell would.
        script = ("trap : INT QUIT; tty > %s/tty.part && mv %s/tty.part %s/tty; stty -g > %s/before; %s; "
                  "echo $? > %s/status.part; stty -g > %s/after; mv %s/status.part %s/status; "
                  "sleep 600") % (w, w, w, w, program, w, w, w, w)
        self.env = dict(os.environ, DISPLAY=display.name, LC_ALL="C.UTF-8", TERM="xterm",
                        **(env or {}))
        # No resource file of the user's: the terminal as it comes.
        self.env["XENVIRONMENT"] = os.devnull
        self.env.pop("XAPPLRESDIR", None)
        self.process = subprocess.Popen(
            ["xterm", "-title", self.title, "-geometry", "%dx%d" % (columns, rows),
             "-l", "-lf", self.log, "-e", "sh", "-c", script],
            cwd=folder, env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = None

        def window_found():
            found = self.xdotool("search", "--name", self.title, check=False).split()
            self.window = found[0] if found else None
            return self.window is not None

        wait_for(window_found)
        wait_for(lambda: os.path.exists(self.path("tty")))
        self.xdotool("windowfocus", "--sync", self.window)

    def path(self, name):
        return os.path.join(self.work, name)

    def xdotool(self, *args, check=True):
        return subprocess.run(["xdotool", *args], env=self.env, check=check,
                              capture_output=True, text=True).stdout

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
        shutil.rmtree(self.work, ignore_errors=True)

    # What the program has written, as xterm received it.
    def output(self):
        try:
            with open(self.log, "rb") as f:
                return f.read()
        except FileNotFoundError:
            return b""

    def wait_for_output(self, text, since=0, timeout=15):
        data = text.encode("utf-8") if isinstance(text, str) else text

        def written():
            return data in self.output()[since:]
        wait_for(written, timeout)

    def modes(self):
        with open(self.path("tty")) as f:
            tty = f.read().strip()
        return subprocess.run(["stty", "-g", "-F", tty], capture_output=True,
                              text=True).stdout

    def wait_until_up(self):
        """Until the program has the keyboard: its own modes are set."""
        wait_for(lambda: os.path.exists(self.path("before")))
        with open(self.path("before")) as f:
            before = f.read()
        wait_for(lambda: self.modes() not in ("", before))

    # Real key events, as a user's keyboard makes them.
    def keys(self, *names, delay_ms=30):
        self.xdotool("key", "--delay", str(delay_ms), *names)

    def paste(self, text):
        """Puts `text` in the primary selection and pastes it with the middle button, as a
        user pastes in xterm."""
        subprocess.run(["xclip", "-loops", "1", "-selection", "primary"], input=text.encode("utf-8"),
                       env=self.env, check=True)
        self.xdotool("mousemove", "--window", self.window, "40", "40", "click", "2")

    def ended(self):
        return os.path.exists(self.path("status"))

    def status(self, timeout=15):
        wait_for(self.ended, timeout)
        with open(self.path("status")) as f:
            return int(f.read())

    def modes_kept(self):
        with open(self.path("before")) as a, open(self.path("after")) as b:
            return a.read() == b.read()
