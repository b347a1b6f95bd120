"""VOXPREP in a real terminal (tmux): the screens cell for cell against the console's own
cells, the keys, resizing, and the terminal's modes after every kind of end."""

import os
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import ESC, UP, Pane, cpu_seconds, headless_cells, text  # noqa: E402

VOXPREP, HEADLESS = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])


class TerminalTest(unittest.TestCase):
    def setUp(self):
        self.pane = Pane(VOXPREP)

    def tearDown(self):
        self.pane.close()

    def assert_screen_matches(self, keys):
        got = self.pane.cells()
        want = headless_cells(HEADLESS, keys, self.pane.folder)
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

    def test_terminating_signals_restore_the_modes(self):
        for signo in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT):
            with self.subTest(signal=signo):
                pane = Pane(VOXPREP)
                try:
                    pane.cells()
                    os.kill(pane.pid(), signo)
                    self.assertEqual(pane.status(), 0)
                    self.assertTrue(pane.modes_kept())
                finally:
                    pane.close()

    def test_a_crash_restores_the_modes(self):
        self.pane.cells()
        os.kill(self.pane.pid(), signal.SIGSEGV)
        self.assertNotEqual(self.pane.status(), 0)
        self.assertTrue(self.pane.modes_kept())

    def test_ctrl_c_is_a_key_not_a_signal(self):
        self.pane.type(text(b"\r\x03"))
        self.assert_screen_matches(text(b"\r\x03"))

    def test_resize_shows_a_notice_and_comes_back_whole(self):
        self.pane.type(text(b"\r "))
        before = self.pane.cells()
        self.pane.resize(70, 20)
        time.sleep(0.3)
        self.assertIn("80 columns by 25 rows", self.pane.text().replace("\n", " "))
        self.pane.resize(80, 25)
        time.sleep(0.3)
        self.assertEqual(self.pane.cells(), before)

    def test_waiting_for_a_key_leaves_the_processor_idle(self):
        self.pane.cells()
        pid = self.pane.pid()
        start = cpu_seconds(pid)
        time.sleep(2)
        self.assertLess(cpu_seconds(pid) - start, 0.1)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
