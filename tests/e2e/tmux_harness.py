"""Runs a program in a tmux pane and reads its screen back as cells with colours."""

import os
import re
import shutil
import subprocess
import tempfile
import time

# ANSI colour numbers in PC order: the PC has blue where ANSI has red.
PC_OF_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]


def tmux(*args, check=True):
    return subprocess.run(["tmux", "-L", Pane.SOCKET, *args], check=check,
                          capture_output=True, text=True).stdout


class Pane:
    """A tmux session of one pane running `program` in `folder`, with the terminal modes
    recorded before and after and the exit status kept. With `wait_up`, made once the program
    has the keyboard, so that no key typed first is dropped as typed ahead."""

    SOCKET = "voxprep-e2e-%d" % os.getpid()
    _made = 0

    def __init__(self, program, folder=None, columns=80, rows=25, env=None, wait_up=True):
        self.work = tempfile.mkdtemp(prefix="voxprep-e2e-")
        self.folder = folder or self.work
        Pane._made += 1
        self.name = "p%d" % Pane._made
        envs = " ".join("%s=%s" % kv for kv in (env or {}).items())
        # Ctrl+C and Ctrl+\\ reach the whole foreground group, this shell too: it waits for the
        # program's end and records it, as an interactive shell would.
        script = (
            "trap : INT QUIT; cd %(folder)s; stty -g > %(w)s/before; "
            "sh -c 'echo $$ > %(w)s/pid; exec env %(env)s %(program)s'; "
            "echo $? > %(w)s/status; stty -g > %(w)s/after.part; mv %(w)s/after.part %(w)s/after; "
            "sleep 600"
        ) % {"folder": self.folder, "w": self.work, "program": program, "env": envs}
        made = ["tmux", "-L", Pane.SOCKET, "new-session", "-d", "-s", self.name,
                "-x", str(columns), "-y", str(rows), "sh", "-c", script]
        # A server that the last closed session is shutting down refuses new sessions: asked
        # again until it has gone, however long that takes on a slow machine.
        self.wait_for(lambda: subprocess.run(made, capture_output=True).returncode == 0)
        self.wait_for(lambda: os.path.exists(os.path.join(self.work, "pid")))
        if wait_up:
            self.wait_until_up()

    def close(self):
        tmux("kill-session", "-t", self.name, check=False)
        shutil.rmtree(self.work, ignore_errors=True)

    def pid(self):
        with open(os.path.join(self.work, "pid")) as f:
            return int(f.read())

    def send_bytes(self, data):
        if data:
            tmux("send-keys", "-t", self.name, "-H", *("%02x" % b for b in data))

    def type(self, keys):
        """Keys as a user types them: each key's bytes at once, a pause after a lone ESC so
        that it stays alone."""
        for key in keys:
            self.send_bytes(key)
            time.sleep(0.08 if key == b"\x1b" else 0.01)

    def resize(self, columns, rows):
        tmux("resize-window", "-t", self.name, "-x", str(columns), "-y", str(rows))

    def status(self, timeout=10):
        path = os.path.join(self.work, "status")
        self.wait_for(lambda: os.path.exists(os.path.join(self.work, "after")), timeout)
        with open(path) as f:
            return int(f.read())

    def modes(self):
        """The pane's terminal modes now, as `stty -g` gives them."""
        tty = tmux("display", "-p", "-t", self.name, "#{pane_tty}").strip()
        return subprocess.run(["stty", "-g", "-F", tty], capture_output=True, text=True).stdout

    def wait_until_up(self):
        """Waits until the program has the keyboard (its own modes are set): keys typed
        earlier would be dropped as typed ahead."""
        with open(os.path.join(self.work, "before")) as f:
            before = f.read()
        self.wait_for(lambda: self.modes() != before)

    def press_until_ended(self, keys, every=0.3, timeout=10):
        """Types `keys` again and again until the program has ended: for a screen that drops
        what is typed during a pause whose end cannot be seen."""
        def pressed_and_ended():
            if os.path.exists(os.path.join(self.work, "after")):
                return True
            self.type(keys)
            time.sleep(every)
            return os.path.exists(os.path.join(self.work, "after"))
        self.wait_for(pressed_and_ended, timeout)

    def modes_kept(self):
        with open(os.path.join(self.work, "before")) as a, open(os.path.join(self.work, "after")) as b:
            return a.read() == b.read()

    @staticmethod
    def wait_for(condition, timeout=10):
        end = time.time() + timeout
        while time.time() < end:
            if condition():
                return True
            time.sleep(0.02)
        raise AssertionError("timed out waiting")

    def text(self):
        """The pane's characters once it has stopped changing."""
        self.cells()
        return tmux("capture-pane", "-p", "-t", self.name)

    def text_when(self, condition, timeout=10):
        """The pane's characters once `condition` holds for them, as cells_when gives cells."""
        return self._settled_when(self.text, condition, timeout)

    def cells_when(self, condition, timeout=10):
        """The pane's cells once they have stopped changing and `condition` holds for them,
        or as they are at the timeout, for the assertion that follows to show the difference:
        a pane can look settled before a slow program has drawn what the keys make of it."""
        return self._settled_when(self.cells, condition, timeout)

    @staticmethod
    def _settled_when(read, condition, timeout):
        end = time.time() + timeout
        shown = read()
        while not condition(shown) and time.time() < end:
            time.sleep(0.05)
            shown = read()
        return shown

    def cells(self, settle=0.15, timeout=10):
        """The pane as rows of (glyph, pc_foreground, pc_background, blink), once it has
        stopped changing; blanks as seen() gives them."""
        last = None
        end = time.time() + timeout
        while time.time() < end:
            raw = tmux("capture-pane", "-p", "-e", "-N", "-t", self.name)
            if raw == last:
                return parse_capture(raw)
            last = raw
            time.sleep(settle)
        return parse_capture(last)


SGR = re.compile(r"\x1b\[([0-9;]*)m")


def seen(glyph, fg, bg, blink):
    """A cell as a person sees it: a blank shows its background only."""
    if glyph == " ":
        return (glyph, None, bg, False)
    return (glyph, fg, bg, blink)


def same_screen(got, want):
    """Whether the pane's cells are the console's, row for row over 80 columns."""
    return len(got) >= 25 and all(got[r][:80] == want[r][:80] for r in range(25))


def parse_capture(raw):
    rows = []
    fg, bg, bold, blink = None, None, False, False
    for line in raw.split("\n"):
        row = []
        pos = 0
        while pos < len(line):
            m = SGR.match(line, pos)
            if m:
                params = [int(p) if p else 0 for p in m.group(1).split(";")] or [0]
                i = 0
                while i < len(params):
                    p = params[i]
                    if p == 0:
                        fg, bg, bold, blink = None, None, False, False
                    elif p == 1:
                        bold = True
                    elif p == 22:
                        bold = False
                    elif p == 5:
                        blink = True
                    elif p == 25:
                        blink = False
                    elif 30 <= p <= 37:
                        fg = PC_OF_ANSI[p - 30]
                    elif 90 <= p <= 97:
                        fg = PC_OF_ANSI[p - 90] + 8
                    elif p == 39:
                        fg = None
                    elif 40 <= p <= 47:
                        bg = PC_OF_ANSI[p - 40]
                    elif p == 49:
                        bg = None
                    elif p in (38, 48) and i + 2 < len(params) and params[i + 1] == 5:
                        n = params[i + 2]
                        colour = PC_OF_ANSI[n % 8] + (8 if n >= 8 else 0) if n < 16 else None
                        if p == 38:
                            fg = colour
                        else:
                            bg = colour
                        i += 2
                    i += 1
                pos = m.end()
                continue
            shown_fg = fg + 8 if (bold and fg is not None and fg < 8) else fg
            row.append(seen(line[pos], shown_fg, bg, blink))
            pos += 1
        rows.append(row)
    return rows


def text(chars):
    """Typed text: one key a character."""
    return [bytes([b]) for b in chars]


ESC = [b"\x1b"]
UP, DOWN, LEFT, RIGHT = [b"\x1b[A"], [b"\x1b[B"], [b"\x1b[D"], [b"\x1b[C"]
ALT_C = [b"\x1bc"]


def headless_cells(headless, keys, folder=None):
    """The console's own cells after the same keys (a list of each key's bytes), from the
    headless runner."""
    script = "".join(k.hex() + "\n" for k in keys).encode()
    out = subprocess.run([headless], input=script, capture_output=True, check=True,
                         cwd=folder).stdout.decode("utf-8")
    lines = out.split("\n")
    glyphs, attrs = lines[:25], lines[25:50]
    rows = []
    for g, a in zip(glyphs, attrs):
        row = []
        for i, ch in enumerate(g):
            attr = int(a[2 * i:2 * i + 2], 16)
            row.append(seen(ch, attr & 0x0F, (attr >> 4) & 7, bool(attr & 0x80)))
        rows.append(row)
    return rows

