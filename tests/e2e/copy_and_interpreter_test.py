"""What can hold the real VOXPREP back, and what crosses to the interpreter and back, on a
pseudo-terminal: a signal ends the copy of a large file at once and leaves the older copy; an
interpreter named by COMSPEC that leaves a program running holds the run only while it runs
itself; a name typed in code page 437 reaches the interpreter in UTF-8 and what it prints comes
back as characters."""

import fcntl
import os
import pty
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest

VOXPREP, DEMO = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
PRODUCT_FILES = ["VOXRUN.EXE", "QSHOW.EXE", "DOCUMENT.TXT", "INSTALL.TXT", "REGISTER.TXT"]
# Introduction, the modem and miscellaneous prompts; ESC leaves the colour screen.
TO_DATA_WRITE = [b"\r" * 10, b"\x1b"]


def wait_for(condition, timeout=20):
    end = time.time() + timeout
    while time.time() < end:
        if condition():
            return True
        time.sleep(0.05)
    return False


class Run:
    """VOXPREP on a pseudo-terminal of 80 by 25 whose output is read and dropped."""

    def __init__(self, folder, env=None):
        self.master, self.slave = pty.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.before = termios.tcgetattr(self.slave)
        self.process = subprocess.Popen(
            [VOXPREP], cwd=folder, stdin=self.slave, stdout=self.slave, stderr=self.slave,
            env=dict(os.environ, TERM="xterm-256color", **(env or {})), start_new_session=True,
            preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        # Raw mode: the program holds the keyboard, and no key typed now is lost.
        assert wait_for(lambda: self.drain() or termios.tcgetattr(self.slave) != self.before)

    def drain(self):
        while select.select([self.master], [], [], 0)[0]:
            try:
                if not os.read(self.master, 65536):
                    break
            except OSError:
                break
        return False

    def type(self, *chunks):
        """Each chunk on its own, so that ESC is never read with the next key as Alt."""
        for chunk in chunks:
            os.write(self.master, chunk)
            time.sleep(0.2)
            self.drain()

    def end(self, signo=signal.SIGTERM, timeout=5):
        """Sends the signal; the status, or None when the program did not end in time."""
        self.process.send_signal(signo)
        ended = wait_for(lambda: self.drain() or self.process.poll() is not None, timeout)
        return self.process.returncode if ended else None

    def modes_back(self):
        return termios.tcgetattr(self.slave) == self.before

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        os.close(self.master)
        os.close(self.slave)


class Scratch(unittest.TestCase):
    def setUp(self):
        # Drive C: in a folder of its own; the interpreter and what it leaves beside it.
        self.root = tempfile.mkdtemp(prefix="voxprep-copy-")
        self.folder = os.path.join(self.root, "c")
        os.mkdir(self.folder)
        for name in PRODUCT_FILES:
            shutil.copy(os.path.join(DEMO, name), self.folder)
        self.runs = []

    def tearDown(self):
        for run in self.runs:
            run.close()
        shutil.rmtree(self.root, ignore_errors=True)

    def path(self, *names):
        return os.path.join(self.folder, *names)

    def run_voxprep(self, env=None):
        run = Run(self.folder, env)
        self.runs.append(run)
        return run

    def beside(self, name):
        return os.path.join(self.root, name)

    def interpreter(self, body):
        path = self.beside("comspec")
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + body + "\n")
        os.chmod(path, 0o755)
        return path


class CopyTest(Scratch):
    def setUp(self):
        super().setUp()
        self.addCleanup(os.umask, os.umask(0o022))

    def test_a_signal_ends_the_copy_of_a_large_file_and_leaves_the_older_copy(self):
        size = 2 << 30  # sparse: it takes no room, but a copy writes all of it
        if shutil.disk_usage(self.folder).free < 2 * size:
            self.skipTest("too little room on the disk for part of a 2 GiB copy")
        os.truncate(self.path("VOXRUN.EXE"), size)
        os.mkdir(self.path("COMMS"))
        with open(self.path("COMMS", "VOXRUN.EXE"), "w") as f:
            f.write("older")
        run = self.run_voxprep()
        run.type(*TO_DATA_WRITE, b"C:\\COMMS\r")
        self.assertTrue(wait_for(lambda: os.path.exists(self.path("COMMS", "TINTS.DAT"))))
        run.type(b"x")  # File Transfer: the first copy is the large file

        def copying():
            fds = "/proc/%d/fd" % run.process.pid
            return any(os.readlink(os.path.join(fds, fd)).startswith(self.path("COMMS", ""))
                       for fd in os.listdir(fds))
        self.assertTrue(wait_for(copying), "the copy never started")
        self.assertEqual(run.end(signal.SIGTERM), -signal.SIGTERM)  # ended by it, in order
        self.assertTrue(run.modes_back())
        with open(self.path("COMMS", "VOXRUN.EXE")) as f:
            self.assertEqual(f.read(), "older")
        self.assertEqual(sorted(os.listdir(self.path("COMMS"))),
                         ["TINTS.DAT", "VOXRUN.CFG", "VOXRUN.EXE"])


    def test_a_private_product_file_stays_private(self):
        os.chmod(self.path("REGISTER.TXT"), 0o600)
        keys = b"\r" * 10 + b"\x1bC:\\COMMS\rxx"  # to the Final Message
        subprocess.run([VOXPREP], cwd=self.folder, input=keys, capture_output=True, timeout=20)
        self.assertEqual(os.stat(self.path("COMMS", "REGISTER.TXT")).st_mode & 0o777, 0o600)
        self.assertEqual(os.stat(self.path("COMMS", "DOCUMENT.TXT")).st_mode & 0o777,
                         os.stat(self.path("DOCUMENT.TXT")).st_mode & 0o777 & ~0o022)


class InterpreterTest(Scratch):
    def test_a_program_the_interpreter_leaves_running_does_not_hold_the_run(self):
        group, left = self.beside("group"), self.beside("left")
        comspec = self.interpreter(
            'echo $$ > "%s"\ncase "$2" in MKDIR*) mkdir COMMS ;; esac\n'
            '(sleep 30; echo ended > "%s") &' % (group, left))
        run = self.run_voxprep({"COMSPEC": comspec})
        try:
            run.type(*TO_DATA_WRITE, b"C:\\COMMS\r")
            # Both data files are written after the interpreter's MKDIR, while what it left
            # still runs.
            self.assertTrue(wait_for(lambda: os.path.exists(self.path("COMMS", "TINTS.DAT"))))
            self.assertFalse(os.path.exists(left))
        finally:
            with open(group) as f:
                os.killpg(int(f.read()), signal.SIGKILL)
        self.assertEqual(run.end(signal.SIGTERM), -signal.SIGTERM)  # ended by it, in order
        self.assertTrue(run.modes_back())

    def test_a_name_typed_in_code_page_437_reaches_the_interpreter_in_utf8(self):
        comspec = self.interpreter(
            'case "$2" in MKDIR*) mkdir "${2#MKDIR C:\\\\}" && echo "créé : ${2#MKDIR }" ;; esac')
        keys = "\r" * 10 + "\x1bC:\\CAFÉ\r\x1b"  # ESC at the Data Write key line ends the run
        screen = subprocess.run([VOXPREP], cwd=self.folder, input=keys.encode(),
                                capture_output=True, env=dict(os.environ, COMSPEC=comspec),
                                timeout=20).stdout.decode().split("\n")
        self.assertTrue(screen[7].startswith("créé : C:\\CAFÉ "), screen[7])
        self.assertEqual(sorted(os.listdir(self.path("CAFÉ"))), ["TINTS.DAT", "VOXRUN.CFG"])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
