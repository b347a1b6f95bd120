"""The polling screens sleep in the terminal while nothing happens; a key, a resize or an
ending signal must still reach them. Checked on the colour screen and in the colour picker of
the real program in tmux, and in VOXPICK's file picker."""

import os
import signal
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import DOWN, ESC, Pane, headless_cells, same_screen, text  # noqa: E402

VOXPREP, HEADLESS, VOXPICK = (os.path.abspath(p) for p in sys.argv[1:4])

TO_COLOURS = text(b"\r \r\r\r\r\r\r\r\r\r")
IN_PICKER = TO_COLOURS + DOWN + text(b"\r")


def sleeping(pid):
    """Whether the process is asleep (not running) right now."""
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rsplit(")", 1)[1].split()[0] == "S"


class WaitingTest(unittest.TestCase):
    def setUp(self):
        self.pane = None

    def tearDown(self):
        if self.pane:
            self.pane.close()

    def start(self, keys, program=None, folder=None):
        self.pane = Pane(program or VOXPREP, folder)
        self.pane.type(keys)
        if program:
            self.pane.cells()
        else:  # the keys taken, so that the sleep seen next is the screen's
            self.assert_screen_matches(keys)
        Pane.wait_for(lambda: sleeping(self.pane.pid()))

    def assert_screen_matches(self, keys):
        want = headless_cells(HEADLESS, keys, self.pane.folder)
        got = self.pane.cells_when(lambda got: same_screen(got, want))
        for r in range(25):
            self.assertEqual(got[r][:80], want[r], "row %d after %r" % (r + 1, keys))

    def test_a_key_wakes_the_sleeping_colour_screen_and_picker(self):
        for keys, more in ((TO_COLOURS, DOWN), (IN_PICKER, DOWN + DOWN)):
            with self.subTest(keys=len(keys)):
                self.start(keys)
                time.sleep(0.5)  # long past the first short wait: asleep until a key
                self.pane.type(more)
                self.assert_screen_matches(keys + more)
                self.pane.close()

    def test_a_resize_repaints_the_sleeping_colour_screen(self):
        self.start(TO_COLOURS)
        before = self.pane.cells()
        self.pane.resize(70, 20)
        # the notice, wrapped to the window's width, read as one text
        Pane.wait_for(lambda: "80 columns by 25 rows" in " ".join(self.pane.text().split()))
        self.pane.resize(80, 25)
        Pane.wait_for(lambda: self.pane.cells() == before)

    def test_ending_signals_end_the_sleeping_picker_in_order(self):
        for signo in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal=signo):
                self.start(IN_PICKER)
                os.kill(self.pane.pid(), signo)
                self.assertEqual(self.pane.status(), 128 + signo)  # ended by it, in order
                self.assertTrue(self.pane.modes_kept())
                self.pane.close()

    def test_the_file_picker_sleeps_and_wakes(self):
        folder = tempfile.mkdtemp(prefix="voxprep-wait-")
        for i in range(3):
            open(os.path.join(folder, "F%d.TXT" % i), "w").close()
        self.start([], VOXPICK, folder)
        self.pane.type(ESC)
        self.assertEqual(self.pane.status(), 0)
        self.assertIn('choice ""', self.pane.text())


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
