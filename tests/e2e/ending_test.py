"""Every end of VOXPREP in a real terminal puts the terminal back: signals of every kind, a
broken, full or blocked output, closed standard descriptors, a file size limit, and the
command interpreter COMSPEC names while it has the terminal on loan. The terminal's modes are
compared with `stty -g` before and after; tmux reports the cursor and autowrap."""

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

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import ESC, Pane, text, tmux  # noqa: E402

VOXPREP, DEMO = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
PRODUCT_FILES = ["VOXRUN.EXE", "QSHOW.EXE", "DOCUMENT.TXT", "INSTALL.TXT", "REGISTER.TXT"]
# Introduction, the modem and miscellaneous prompts, out of the colour screen (TINTS.DAT).
TO_DATA_WRITE = text(b"\r\r\r\r\r\r\r\r\r\r") + ESC

# Every signal whose default ends a process, but the four that end the run in order.
ENDING_SIGNALS = [getattr(signal, name) for name in (
    "SIGUSR1", "SIGUSR2", "SIGALRM", "SIGVTALRM", "SIGPROF", "SIGPWR", "SIGSYS", "SIGTRAP",
    "SIGXCPU", "SIGIO", "SIGSTKFLT", "SIGSEGV", "SIGABRT", "SIGBUS", "SIGFPE", "SIGILL")
    if hasattr(signal, name)] + [signal.SIGRTMIN, signal.SIGRTMIN + 5, signal.SIGRTMAX]


def pane_flags(pane):
    """The pane's cursor visibility and autowrap, as tmux keeps them."""
    return tmux("display", "-p", "-t", pane.name, "#{cursor_flag} #{wrap_flag}").split()


class Scratch:
    """A folder with a shell script in it, removed at the end."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="voxprep-ending-")

    def script(self, name, body):
        path = os.path.join(self.path, name)
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + body + "\n")
        os.chmod(path, 0o755)
        return path

    def file(self, name):
        return os.path.join(self.path, name)

    def read(self, name):
        with open(self.file(name)) as f:
            return f.read()

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)


class EndTest(unittest.TestCase):
    def setUp(self):
        self.scratch = Scratch()
        self.panes = []

    def tearDown(self):
        for pane in self.panes:
            pane.close()
        self.scratch.remove()

    def pane(self, program, **kwargs):
        pane = Pane(program, **kwargs)
        self.panes.append(pane)
        return pane

    def assert_terminal_back(self, pane, status=0):
        self.assertEqual(pane.status(), status)
        self.assertTrue(pane.modes_kept(), "stty -g differs after the end")
        self.assertEqual(pane_flags(pane), ["1", "1"], "cursor shown, autowrap on")


class SignalTest(EndTest):
    def test_every_signal_that_ends_the_process_puts_the_terminal_back_first(self):
        for signo in ENDING_SIGNALS:
            with self.subTest(signal=signo):
                pane = self.pane(VOXPREP)
                pane.cells()
                os.kill(pane.pid(), signo)
                self.assert_terminal_back(pane, 128 + signo)

    def test_the_orderly_ends_close_and_then_end_by_their_signal(self):
        for signo in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT):
            with self.subTest(signal=signo):
                pane = self.pane(VOXPREP)
                pane.cells()
                os.kill(pane.pid(), signo)
                self.assert_terminal_back(pane, 128 + signo)


class OutputTest(EndTest):
    def test_a_pipe_nobody_reads_is_a_quiet_end(self):
        wrapper = self.scratch.script("piped", '{ "%s" 2>"%s"; echo $? >"%s"; } | true' % (
            VOXPREP, self.scratch.file("err"), self.scratch.file("status")))
        pane = self.pane(wrapper)
        pane.type(ESC)
        self.assert_terminal_back(pane)
        self.assertEqual(self.scratch.read("status"), "0\n")
        self.assertEqual(self.scratch.read("err"), "")

    def test_a_full_output_says_so_on_standard_error(self):
        wrapper = self.scratch.script("full", 'exec "%s" >/dev/full 2>"%s"' % (
            VOXPREP, self.scratch.file("err")))
        pane = self.pane(wrapper)
        pane.type(ESC)
        self.assert_terminal_back(pane)
        self.assertEqual(self.scratch.read("err"),
                         "The last screen was not written: No space left on device\n")

    def test_a_closed_standard_descriptor_is_taken_by_nothing_else(self):
        for redirect, keys in (("<&-", []), (">&-", ESC), ("2>&-", ESC)):
            with self.subTest(redirect=redirect):
                # a closed input has ended: the run ends as at the end of an input
                pane = self.pane(self.scratch.script("closed", 'exec "%s" %s' % (
                    VOXPREP, redirect)), wait_up=bool(keys))
                pane.type(keys)
                self.assert_terminal_back(pane)

    def test_a_file_size_limit_is_reported_as_a_full_disk(self):
        folder = tempfile.mkdtemp(prefix="voxprep-limit-", dir=self.scratch.path)
        wrapper = self.scratch.script("limit", 'ulimit -f 0; exec "%s"' % VOXPREP)
        pane = self.pane(wrapper, folder=folder)
        pane.cells()
        pane.type(TO_DATA_WRITE)  # leaving the colour screen writes TINTS.DAT
        Pane.wait_for(lambda: "Disk full in module VOXPREP  at address" in pane.text())
        self.assertIn("Hit any key to return to system", pane.text())
        pane.press_until_ended(text(b"k"))  # what the report's pause drops
        self.assert_terminal_back(pane, status=61)  # Disk full


class BlockedOutputTest(unittest.TestCase):
    """VOXPREP on a pseudo-terminal whose other side nobody reads: once the terminal takes no
    more output, a signal still ends the program and the modes go back."""

    def setUp(self):
        self.master, self.slave = pty.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.before = self.stty()
        self.folder = tempfile.mkdtemp(prefix="voxprep-blocked-")
        self.process = subprocess.Popen([VOXPREP], stdin=self.slave, stdout=self.slave,
                                        stderr=subprocess.DEVNULL, cwd=self.folder,
                                        start_new_session=True)

    def tearDown(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        os.close(self.master)
        os.close(self.slave)
        shutil.rmtree(self.folder, ignore_errors=True)

    def stty(self):
        return subprocess.run(["stty", "-g"], stdin=self.slave, capture_output=True,
                              text=True, check=True).stdout

    def resize(self, width):
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, width, 0, 0))
        self.process.send_signal(signal.SIGWINCH)
        time.sleep(0.01)

    def fill_the_output(self, one_more=True):
        """Repaints (a resize each) until the terminal takes no more; then, with `one_more`,
        one more repaint that the program is left writing."""
        Pane.wait_for(lambda: self.stty() != self.before)  # raw mode: the program is up
        for width in [81, 80] * 200:
            if not select.select([], [self.slave], [], 0)[1]:
                if one_more:
                    self.resize(width)
                time.sleep(0.2)
                return
            self.resize(width)
        self.fail("the terminal's output never filled")

    def test_a_signal_ends_the_program_while_its_output_is_blocked(self):
        for signo in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGUSR1):
            status = -signo  # ended by it
            with self.subTest(signal=signo):
                self.fill_the_output()
                self.assertIsNone(self.process.poll())
                self.process.send_signal(signo)
                self.assertEqual(self.process.wait(timeout=10), status)
                self.assertEqual(self.stty(), self.before)
                self.tearDown()
                self.setUp()

    def test_the_end_puts_the_modes_back_before_it_shows_the_last_screen(self):
        self.fill_the_output(one_more=False)  # the program waits for a key
        os.write(self.master, b"\x1b")  # ESC at the Introduction ends the run
        Pane.wait_for(lambda: self.stty() == self.before)
        self.assertIsNone(self.process.poll())  # still waiting to show its last screen
        self.process.send_signal(signal.SIGTERM)
        self.assertEqual(self.process.wait(timeout=10), -signal.SIGTERM)


class InterpreterTest(EndTest):
    """The interpreter COMSPEC names, played by a shell script, at the Data Write screen's
    MKDIR."""

    def start(self, mkdir_body, folder=None):
        comspec = self.scratch.script("comspec", 'case "$2" in MKDIR*)\n%s\n;; esac' % mkdir_body)
        folder = folder or tempfile.mkdtemp(prefix="install-", dir=self.scratch.path)
        for name in PRODUCT_FILES:
            shutil.copy(os.path.join(DEMO, name), folder)
        pane = self.pane(VOXPREP, folder=folder,
                         env={"COMSPEC": comspec, "WORK": self.scratch.path})
        pane.cells()
        pane.type(TO_DATA_WRITE + text(b"C:\\COMMS\r"))
        return pane, folder

    def test_it_shares_the_keyboard_in_the_hosts_modes_and_gives_the_screen_back(self):
        pane, folder = self.start('pwd -P > "$WORK/where"; stty -g > "$WORK/modes"\n'
                                  'printf "Name? "; read name; echo "Hello $name"; mkdir COMMS')
        Pane.wait_for(lambda: "Name?" in pane.text())
        with open(os.path.join(pane.work, "before")) as f:
            self.assertEqual(self.scratch.read("modes"), f.read())  # the host's modes
        self.assertEqual(pane_flags(pane)[0], "1")  # the cursor shown
        self.assertEqual(self.scratch.read("where").strip(), os.path.realpath(folder))
        pane.type(text(b"Ada\r"))
        Pane.wait_for(lambda: "Hello Ada" in pane.text())
        # taken back once it has ended: the cursor hidden again
        Pane.wait_for(lambda: pane_flags(pane)[0] == "0")
        # what it printed stays; the answer typed was the terminal's echo, not its output
        said = "\nName? Hello Ada "
        self.assertIn(said, pane.text_when(lambda shown: said in shown))
        pane.type(text(b"xxx"))  # the key lines of Data Write, File Transfer and the end
        self.assert_terminal_back(pane)
        self.assertTrue(os.path.exists(os.path.join(folder, "COMMS", "VOXRUN.CFG")))

    def test_what_it_leaves_on_the_terminal_is_undone(self):
        # Its output comes back through the program; what it writes to /dev/tty goes straight
        # to the terminal.
        pane, folder = self.start("printf '\\033[?1049h\\033[5;10r' > /dev/tty; stty cols 40; "
                                  "mkdir COMMS")
        # taken back once it has ended: the cursor hidden again
        Pane.wait_for(lambda: pane_flags(pane)[0] == "0")
        flags = tmux("display", "-p", "-t", pane.name,
                     "#{alternate_on} #{scroll_region_upper} #{scroll_region_lower}").split()
        self.assertEqual(flags, ["0", "0", "24"])  # the normal screen, no scroll region
        tty = tmux("display", "-p", "-t", pane.name, "#{pane_tty}").strip()
        size = subprocess.run(["stty", "size", "-F", tty], capture_output=True, text=True)
        self.assertEqual(size.stdout.split(), ["25", "80"])
        # the whole screen drawn again on the normal screen, the title on its first row
        shown = pane.text_when(lambda shown: "Data Write" in shown).split("\n")
        self.assertIn("Vox-Run Installation and Set-Up:  Data Write", shown[0])
        self.assertIn("C:\\COMMS", "\n".join(shown))
        pane.type(text(b"xxx"))  # the key lines of Data Write, File Transfer and the end
        self.assert_terminal_back(pane)
        self.assertTrue(os.path.exists(os.path.join(folder, "COMMS", "VOXRUN.CFG")))

    def test_ctrl_c_reaches_the_interpreter_not_the_program(self):
        pane, folder = self.start('trap "mkdir COMMS; echo interrupted; exit 1" INT\n'
                                  'printf "Name? "; read name')
        Pane.wait_for(lambda: "Name?" in pane.text())
        pane.type(text(b"\x03"))
        Pane.wait_for(lambda: "interrupted" in pane.text())
        self.assertTrue(os.path.isdir(os.path.join(folder, "COMMS")))
        pane.type(ESC)  # the program goes on: ESC at the Data Write key line ends it
        self.assert_terminal_back(pane)
        self.assertTrue(os.path.exists(os.path.join(folder, "COMMS", "VOXRUN.CFG")))

    def test_a_signal_that_ends_the_program_is_passed_on_to_the_interpreter(self):
        for signo in (signal.SIGTERM, signal.SIGUSR1):
            status = 128 + signo
            with self.subTest(signal=signo):
                name = signal.Signals(signo).name[3:]
                pane, _ = self.start('trap "echo %s > \\"$WORK/got\\"; exit 1" %s\n'
                                     'echo $$ > "$WORK/ready"; while :; do sleep 0.05; done'
                                     % (name, name))
                Pane.wait_for(lambda: os.path.exists(self.scratch.file("ready")))
                os.kill(pane.pid(), signo)
                self.assert_terminal_back(pane, status)
                self.assertEqual(self.scratch.read("got"), name + "\n")
                os.remove(self.scratch.file("ready"))
                os.remove(self.scratch.file("got"))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
