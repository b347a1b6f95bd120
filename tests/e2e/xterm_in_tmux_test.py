"""VOXPREP told by TERM that it runs on xterm while it runs in tmux, which erases in colour and
repeats one-byte glyphs only: it draws with erasing and repetition, asks whether glyphs of
several bytes repeat, and every screen of the typical run still matches the console's cells.
tmux does not report the erased cells at the end of a row; those must be blanks."""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import DOWN, ESC, RIGHT, UP, Pane, headless_cells, text  # noqa: E402

VOXPREP, HEADLESS, DEMO = (os.path.abspath(p) for p in sys.argv[1:4])
PRODUCT_FILES = ["VOXRUN.EXE", "QSHOW.EXE", "DOCUMENT.TXT", "INSTALL.TXT", "REGISTER.TXT"]

STEPS = [[], text(b"\r"), text(b" \r\r\r\r\r\r\r\r\r"), DOWN + DOWN + RIGHT + text(b"\r"),
         UP + UP + RIGHT + text(b"\r") + ESC, text(b"C:\\COMMS"), text(b"\r"), text(b"x"),
         text(b"x")]


def product_folder():
    folder = tempfile.mkdtemp(prefix="voxprep-xterm-")
    for name in PRODUCT_FILES:
        shutil.copy(os.path.join(DEMO, name), folder)
    return folder


def row_matches(shown, wanted):
    """A row as tmux reports it against the console's: the cells it has, blanks after them."""
    return shown == wanted[:len(shown)] and all(cell[0] == " " for cell in wanted[len(shown):])


class XtermInTmuxTest(unittest.TestCase):
    def test_the_typical_run_screen_by_screen(self):
        folder = product_folder()
        pane = Pane(VOXPREP, folder, env={"TERM": "xterm-256color"})
        try:
            typed = []
            for step in STEPS:
                pane.type(step)
                typed += step
                twin = product_folder()
                try:
                    want = headless_cells(HEADLESS, typed, twin)
                finally:
                    shutil.rmtree(twin, ignore_errors=True)
                got = pane.cells_when(lambda got: len(got) >= 25 and all(
                    row_matches(got[r][:80], want[r]) for r in range(25)))
                for r in range(25):
                    shown = got[r][:80]
                    self.assertEqual(shown, want[r][:len(shown)],
                                     "row %d after %d keys" % (r + 1, len(typed)))
                    self.assertTrue(all(cell[0] == " " for cell in want[r][len(shown):]),
                                    "row %d after %d keys" % (r + 1, len(typed)))
        finally:
            pane.close()
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
