"""VOXPREP on a pseudo-terminal whose other side is a small scripted terminal: it answers the
program's queries split across reads, late, or never. No answer ever acts as a key: the
Introduction stays until a real key is typed, and the run ends as usual."""

import fcntl
import os
import pty
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time
import unittest

VOXPREP = os.path.abspath(sys.argv[1])
# The cursor position query: the first query a terminal answers, in every version of the
# program.
ASKED = b"\x1b[6n"
# xterm's answers: both REP probes repeated, mode 2026 unknown, its device attributes.
ANSWERS = [b"\x1b[1;4R", b"\x1b[1;4R", b"\x1b[?2026;0$y", b"\x1b[?64;1;2;6;9;15;22c"]


class ScriptedTerminal:
    """The terminal's side of a pseudo-terminal running VOXPREP: keeps all it is sent, and
    answers the first query as `answer` says."""

    def __init__(self, answer):
        self.master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.folder = tempfile.mkdtemp(prefix="voxprep-answers-")
        env = dict(os.environ, TERM="xterm", LC_ALL="C.UTF-8")
        self.process = subprocess.Popen([VOXPREP], stdin=slave, stdout=slave,
                                        stderr=subprocess.DEVNULL, cwd=self.folder, env=env,
                                        start_new_session=True)
        os.close(slave)
        self.output = b""
        self.lock = threading.Lock()
        self.answer = answer
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        answered = False
        while True:
            try:
                ready = select.select([self.master], [], [], 0.05)[0]
                data = os.read(self.master, 65536) if ready else b""
            except OSError:
                return
            if ready and not data:
                return
            with self.lock:
                self.output += data
                asked = ASKED in self.output
            if asked and not answered:
                answered = True
                self.answer(self)

    def send(self, data):
        os.write(self.master, data)

    def seen(self):
        with self.lock:
            return self.output

    def wait_for(self, text, timeout=10):
        end = time.time() + timeout
        while time.time() < end:
            if text in self.seen():
                return
            time.sleep(0.02)
        raise AssertionError("never shown: %r" % text)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        os.close(self.master)
        shutil.rmtree(self.folder, ignore_errors=True)


def in_pieces(term):
    """Every answer cut after its ESC and in its middle, the pieces further apart than a lone
    ESC waits, as over a slow link or through a multiplexer."""
    for answer in ANSWERS:
        half = len(answer) // 2
        for piece in (answer[:1], answer[1:half], answer[half:]):
            term.send(piece)
            time.sleep(0.05)


def late(term):
    """All of them, well after the program stopped waiting; the cursor position cut too."""
    time.sleep(0.6)
    term.send(b"\x1b[1;")
    time.sleep(0.2)
    term.send(b"4R" + b"".join(ANSWERS[1:]))


def never(term):
    pass


class AnswersTest(unittest.TestCase):
    def test_no_answer_acts_as_a_key(self):
        for answer in (in_pieces, late, never):
            with self.subTest(answers=answer.__name__):
                term = ScriptedTerminal(answer)
                try:
                    term.wait_for(b"WELCOME TO VOXPREP.")
                    time.sleep(1.2)  # every answer in, and time for what it would do
                    self.assertFalse(b"Modem Installation" in term.seen(),
                                     "an answer left the Introduction")
                    term.send(b"\r")  # the first real key leaves the Introduction
                    term.wait_for(b"Modem Installation")
                    term.send(b"\x1b")
                    self.assertEqual(term.process.wait(timeout=10), 0)
                finally:
                    term.close()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
