"""VOXPREP in a real terminal (tmux): the screens cell for cell against the console's own
cells, the keys, resizing, and the terminal's modes after every kind of end."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import ESC, UP, Pane, headless_cells, same_screen, text  # noqa: E402

VOXPREP, HEADLESS = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
DEMO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "demo")
PRODUCT_FILES = ["VOXRUN.EXE", "QSHOW.EXE", "DOCUMENT.TXT", "INSTALL.TXT", "REGISTER.TXT"]
# Introduction, the modem and miscellaneous prompts, out of the colour screen (TINTS.DAT).
TO_DATA_WRITE = text(b"\r\r\r\r\r\r\r\r\r\r") + ESC


class TerminalTest(unittest.TestCase):
    def setUp(self):
        self.pane = Pane(VOXPREP)

    def tearDown(self):
        self.pane.close()

    def assert_screen_matches(self, keys):
        want = headless_cells(HEADLESS, keys, self.pane.folder)
        got = self.pane.cells_when(lambda got: same_screen(got, want))
        for r in range(25):
            for c in range(80):
                self.assertEqual(got[r][c], want[r][c],
                                 "keys %r: cell at row %d, column %d" % (keys, r + 1, c + 1))

    def test_screens_cell_for_cell_with_colours(self):
        steps = [[], text(b"\r"), text(b" "), text(b"\r\r"), text(b"    "), text(b"  \r")]
        typed = []
        for step in steps:
            self.pane.type(step)
            typed += step
            self.assert_screen_matches(typed)

    def test_extended_keys_at_a_prompt_change_nothing(self):
        keys = text(b"\r") + UP + [b"\x1bOP", b"\x1b[15~", b"\x1b[1;5D"]
        self.pane.type(keys)
        self.assert_screen_matches(keys)
        self.assertIn("COM1", self.pane.text())

    def test_esc_ends_with_status_0_and_the_modes_as_before(self):
        self.pane.type(text(b"\r "))
        self.pane.cells()
        self.pane.type(ESC)
        self.assertEqual(self.pane.status(), 0)
        self.assertTrue(self.pane.modes_kept())
        self.assertIn("COM2", self.pane.text())  # the last screen stays

    def test_terminating_signals_restore_the_modes_and_end_the_program_by_the_signal(self):
        for signo in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT):
            with self.subTest(signal=signo):
                pane = Pane(VOXPREP)
                try:
                    pane.cells()
                    os.kill(pane.pid(), signo)
                    self.assertEqual(pane.status(), 128 + signo)
                    self.assertTrue(pane.modes_kept())
                finally:
                    pane.close()

    def test_a_crash_restores_the_modes(self):
        self.pane.cells()
        os.kill(self.pane.pid(), signal.SIGSEGV)
        self.assertNotEqual(self.pane.status(), 0)
        self.assertTrue(self.pane.modes_kept())

    def test_the_signal_keys_end_the_run_as_an_interrupt(self):
        for key, status in ((b"\x03", 130), (b"\x1c", 131)):  # Ctrl+C, Ctrl+\
            with self.subTest(key=key):
                pane = Pane(VOXPREP)
                try:
                    pane.type(text(b"\r"))
                    pane.text_when(lambda shown: "MODEM IS INSTALLED" in shown)
                    pane.type([key])
                    self.assertEqual(pane.status(), status)
                    self.assertTrue(pane.modes_kept())
                    self.assertIn("MODEM IS INSTALLED", pane.text())  # the last screen stays
                finally:
                    pane.close()

    def test_resize_shows_a_notice_and_comes_back_whole(self):
        self.pane.type(text(b"\r "))
        self.assert_screen_matches(text(b"\r "))
        before = self.pane.cells()
        self.pane.resize(70, 20)
        shown = words(self.pane.text_when(lambda shown: "ESC" in shown))
        self.assertIn("needs 5 more rows and 10 more columns", shown)
        self.assertIn("press ESC to end the run", shown)
        self.pane.resize(80, 25)
        self.assertEqual(self.pane.cells_when(lambda cells: cells == before), before)

    def test_keys_typed_under_the_notice_change_nothing(self):
        pane = Pane(VOXPREP, folder=tempfile.mkdtemp(prefix="voxprep-small-"))
        try:
            for name in PRODUCT_FILES:
                shutil.copy(os.path.join(DEMO, name), pane.folder)
            pane.type(TO_DATA_WRITE)
            before = pane.cells_when(lambda cells: "Installation Path" in cells_text(cells))
            pane.resize(80, 24)  # the window a terminal most often opens with
            self.assertIn("needs one more row.", words(pane.text_when(
                lambda shown: "ESC" in shown)))
            pane.type(text(b"C:\\X\r"))
            time.sleep(0.5)
            pane.resize(80, 25)
            self.assertEqual(pane.cells_when(lambda cells: cells == before), before)
            self.assertFalse(os.path.exists(os.path.join(pane.folder, "X")))
            pane.resize(80, 24)
            pane.text_when(lambda shown: "ESC" in shown)
            pane.type(ESC)  # ends the run from under the notice
            self.assertEqual(pane.status(), 0)
            self.assertTrue(pane.modes_kept())
            self.assertFalse(os.path.exists(os.path.join(pane.folder, "X")))
            self.assertFalse(os.path.exists(os.path.join(pane.folder, "VOXRUN.CFG")))
        finally:
            shutil.rmtree(pane.folder, ignore_errors=True)
            pane.close()

    def test_a_narrow_window_at_start_shows_the_whole_notice_and_no_key_passes_it(self):
        pane = Pane(VOXPREP, columns=30, rows=24)
        try:
            shown = pane.text_when(lambda shown: "VOXPREP needs" in shown)
            lines = [line for line in shown.split("\n") if line.strip()]
            self.assertTrue(all(len(line) <= 30 for line in lines), lines)
            self.assertIn("needs one more row and 50 more columns. Enlarge it to go on, or "
                          "press ESC to end the run.", words(shown))
            pane.type(text(b"\r\r"))  # would leave the Introduction and the modem prompt
            time.sleep(0.5)
            pane.resize(80, 25)
            self.assertIn("WELCOME TO VOXPREP.",
                          pane.text_when(lambda shown: "WELCOME" in shown))
            pane.type(ESC)
            self.assertEqual(pane.status(), 0)
        finally:
            pane.close()


def words(shown):
    """A screen's text as one line of words: a notice wrapped to the window's width reads as
    one text."""
    return " ".join(shown.split())


def cells_text(cells):
    return "\n".join("".join(cell[0] for cell in row) for row in cells)


def read_text(path):
    with open(path) as f:
        return f.read()


def process_of(program, parent):
    """The child of `parent` running `program`, found in /proc: another test's copy of the
    program may still be ending."""
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
                with open("/proc/%s/cmdline" % entry, "rb") as f:
                    if ppid == parent and f.read().split(b"\0")[0] == program.encode():
                        return int(entry)
            except OSError:
                pass
    raise AssertionError("%s is not running" % program)


class WithoutATerminalTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="voxprep-pipe-")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def run_piped(self, keys):
        return subprocess.run([VOXPREP], input=keys, capture_output=True, cwd=self.folder,
                              timeout=20)

    def test_keys_from_a_pipe_and_the_last_screen_as_plain_text(self):
        result = self.run_piped(b"\r \r\x1b")
        self.assertEqual(result.returncode, 0)
        screen = result.stdout.decode("utf-8")
        self.assertNotIn("\x1b", screen)
        self.assertEqual(len(screen.split("\n")), 26)
        self.assertIn("MODEM IS INSTALLED IN [COM1/COM2/None]:  COM2", screen)

    def test_the_end_of_the_input_ends_the_run(self):
        result = self.run_piped(b"\r")
        self.assertEqual(result.returncode, 0)
        self.assertIn("Modem Installation", result.stdout.decode("utf-8"))

    def test_a_whole_installation_scripted(self):
        for name in ("VOXRUN.EXE", "QSHOW.EXE", "DOCUMENT.TXT", "INSTALL.TXT", "REGISTER.TXT"):
            with open(os.path.join(self.folder, name), "w") as f:
                f.write(name)
        result = self.run_piped(b"\r\r\r\r\r\r\r\r\r\r\x1bC:\\COMMS\rxxx")
        self.assertEqual(result.returncode, 0)
        self.assertIn("Final Message", result.stdout.decode("utf-8"))
        with open(os.path.join(self.folder, "COMMS", "VOXRUN.CFG"), "rb") as f:
            self.assertEqual(len(f.read()), 834)
        self.assertTrue(os.path.exists(os.path.join(self.folder, "COMMS", "REGISTER.TXT")))

    def test_a_fatal_error_asks_for_no_key(self):
        result = self.run_piped(b"\r\r\r\r\r\r\r\r\r\r\x1bC:\\NO\\PE\r")
        self.assertEqual(result.returncode, 76)  # Path not found
        screen = result.stdout.decode("utf-8")
        self.assertIn("Path not found in module VOXPREP  at address ", screen)
        self.assertNotIn("Hit any key", screen)


class SuspendTest(unittest.TestCase):
    """Ctrl+Z under an interactive shell with job control: the program stops with the
    terminal's modes put back, and fg resumes it repainted whole."""

    def test_stop_and_resume(self):
        work = tempfile.mkdtemp(prefix="voxprep-stop-")
        name = "stop%d" % os.getpid()
        tmux = ["tmux", "-L", Pane.SOCKET]
        try:
            subprocess.run(tmux + ["new-session", "-d", "-s", name, "-x", "80", "-y", "25",
                                   "-c", work, "bash --norc --noprofile -i"], check=True)
            send = lambda *keys: subprocess.run(tmux + ["send-keys", "-t", name, *keys],
                                                check=True)
            screen = lambda: subprocess.run(tmux + ["capture-pane", "-p", "-t", name],
                                            capture_output=True, text=True).stdout
            Pane.wait_for(lambda: "$" in screen() or "#" in screen())
            send("stty -g > before; %s" % VOXPREP, "Enter")
            Pane.wait_for(lambda: "Press <ENTER> to continue" in screen())
            send("Enter")
            Pane.wait_for(lambda: "MODEM IS INSTALLED" in screen())
            shell = int(subprocess.run(tmux + ["display", "-p", "-t", name, "#{pane_pid}"],
                                       capture_output=True, text=True, check=True).stdout)
            pid = process_of(VOXPREP, shell)
            send("C-z")
            Pane.wait_for(lambda: "(stopped)" in read_text("/proc/%d/status" % pid))
            Pane.wait_for(lambda: "Stopped" in screen())
            send("stty -g > stopped; clear; fg", "Enter")
            # resumed and repainted whole: the shell's lines are gone, the title is back, and
            # the frame has been drawn down to the prompt
            Pane.wait_for(lambda: "Stopped" not in screen()
                          and "Set-Up:  Modem Installation" in screen()
                          and "MODEM IS INSTALLED IN" in screen())
            self.assertIn("MODEM IS INSTALLED IN [COM1/COM2/None]:  COM1", screen())
            send("Escape")
            Pane.wait_for(lambda: not os.path.exists("/proc/%d" % pid))
            send("stty -g > after", "Enter")
            def read(name):
                path = os.path.join(work, name)
                Pane.wait_for(lambda: os.path.exists(path) and read_text(path).endswith("\n"))
                return read_text(path)

            self.assertEqual(read("stopped"), read("before"))
            self.assertEqual(read("after"), read("before"))
        finally:
            subprocess.run(tmux + ["kill-session", "-t", name], capture_output=True)
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
