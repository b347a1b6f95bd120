"""VOXPREP on a real pseudo-terminal as different terminals: an eight-colour TERM gets bold for
the bright colours and never SGR 90-107, a TERM without an entry gets the xterm-compatible
defaults, and a FIFO where the terminfo entry should be is passed over at once."""

import fcntl
import os
import pty
import re
import select
import shutil
import struct
import sys
import tempfile
import termios
import time
import unittest

VOXPREP = os.path.abspath(sys.argv[1])
PATIENCE = 20.0  # seconds: a slow machine, not a hang


class Run:
    """The program on a pseudo-terminal of 80 by 25 cells, with the environment given."""

    def __init__(self, environment):
        self.folder = tempfile.mkdtemp(prefix="voxprep-e2e-")
        self.output = b""
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            os.chdir(self.folder)
            os.execve(VOXPREP, [VOXPREP], environment)
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))

    def read_until(self, done, patience=PATIENCE):
        until = time.monotonic() + patience
        while not done(self.output) and time.monotonic() < until:
            ready, _, _ = select.select([self.master], [], [], 0.1)
            if ready:
                try:
                    chunk = os.read(self.master, 65536)
                except OSError:
                    break
                if not chunk:
                    break
                self.output += chunk
        return done(self.output)

    def send(self, data):
        os.write(self.master, data)

    def status(self, patience=PATIENCE):
        until = time.monotonic() + patience
        while time.monotonic() < until:
            self.read_until(lambda _: False, 0.1)
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.pid = 0
                return os.waitstatus_to_exitcode(status)
        return None

    def close(self):
        if self.pid:
            os.kill(self.pid, 9)
            os.waitpid(self.pid, 0)
        os.close(self.master)
        shutil.rmtree(self.folder, ignore_errors=True)


def environment(term, **more):
    env = {"TERM": term, "LANG": "C.UTF-8", "PATH": "/usr/bin:/bin", "HOME": os.environ["HOME"]}
    env.update(more)
    return env


def shows_first_screen(output):
    return b"Introduction" in output


def sgr_codes(output):
    codes = []
    for params in re.findall(rb"\x1b\[([0-9;]*)m", output):
        codes += [int(p) if p else 0 for p in params.split(b";")]
    return codes


class TerminalFamiliesTest(unittest.TestCase):
    def run_to_first_screen(self, env):
        run = Run(env)
        self.addCleanup(run.close)
        self.assertTrue(run.read_until(shows_first_screen), run.output[-300:])
        return run

    def test_an_eight_colour_terminal_gets_bold_and_never_the_bright_codes(self):
        run = self.run_to_first_screen(environment("screen"))
        codes = sgr_codes(run.output)
        self.assertTrue(codes)
        self.assertEqual([c for c in codes if 90 <= c <= 107], [])
        self.assertIn(1, codes)  # the backdrop's light blue, bold blue here
        run.send(b"\x1b")
        self.assertEqual(run.status(), 0)

    def test_a_terminal_without_an_entry_gets_the_xterm_compatible_defaults(self):
        run = self.run_to_first_screen(environment("no-such-terminal-here"))
        self.assertIn(b"\x1b[?25l", run.output)
        self.assertTrue([c for c in sgr_codes(run.output) if 90 <= c <= 97])  # sixteen colours
        run.send(b"\x1b")
        self.assertEqual(run.status(), 0)

    def test_a_fifo_where_the_entry_should_be_is_passed_over(self):
        folder = tempfile.mkdtemp(prefix="voxprep-terminfo-")
        self.addCleanup(shutil.rmtree, folder, True)
        os.mkdir(os.path.join(folder, "x"))
        os.mkfifo(os.path.join(folder, "x", "xterm-256color"))
        run = self.run_to_first_screen(environment("xterm-256color", TERMINFO=folder))
        run.send(b"\x1b")
        self.assertEqual(run.status(), 0)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
