"""The file picker in a real terminal (tmux), through the small VOXPICK program: listing,
scrolling and paging at the limits, drive and specification changes, folders, a choice, ESC."""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import ESC, Pane, text  # noqa: E402

VOXPICK = os.path.abspath(sys.argv[1])
DOWN, UP, PGDN, PGUP, HOME, END = (b"\x1b[B", b"\x1b[A", b"\x1b[6~", b"\x1b[5~", b"\x1b[H",
                                   b"\x1b[F")
F2, F3 = b"\x1bOQ", b"\x1bOR"


class PickerTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="voxprep-pick-")
        self.other = tempfile.mkdtemp(prefix="voxprep-pick-d-")
        for i in range(20):
            self.touch("F%02d.TXT" % i)
        self.touch("NOTES.DOC")
        self.touch("SUB/S1.TXT")
        self.touch("SUB/INNER/DEEP.TXT")
        with open(os.path.join(self.other, "ON_D.TXT"), "w"):
            pass
        self.pane = Pane(VOXPICK, self.folder, env={"VOXPREP_DRIVE_D": self.other})
        self.pane.cells()

    def tearDown(self):
        self.pane.close()
        shutil.rmtree(self.folder, ignore_errors=True)
        shutil.rmtree(self.other, ignore_errors=True)

    def touch(self, name):
        path = os.path.join(self.folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w"):
            pass

    def assert_window(self, entries, at=0):
        """The entry rows of the window (rows 4 to 18) from `at`, trimmed, once the picker
        shows them: a slow picker may still be drawing when the pane first looks settled."""
        def shown(text):
            return [line[23:37].rstrip() for line in text.split("\n")[3:18]][at:at + len(entries)]
        self.assertEqual(shown(self.pane.text_when(lambda text: shown(text) == entries)), entries)

    def assert_selected_row(self, row):
        def selected(cells):
            for r in range(3, 18):
                if cells[r][23][1] == 14 and cells[r][23][2] == 0:
                    return r - 2
            return 0
        self.assertEqual(selected(self.pane.cells_when(lambda cells: selected(cells) == row)), row)

    def choice(self):
        self.assertEqual(self.pane.status(), 0)
        self.assertTrue(self.pane.modes_kept())
        for line in self.pane.text().split("\n"):
            if line.startswith("voxpick: choice"):
                return line
        return None

    def test_listing_scrolling_and_paging(self):
        self.assert_window(["F00.TXT"])
        self.assert_window(["F14.TXT"], at=14)
        self.pane.type([END])
        self.assert_selected_row(15)
        self.pane.type([DOWN, DOWN])
        self.assert_window(["F02.TXT"])
        self.assert_selected_row(15)
        self.pane.type([PGDN, PGDN])
        self.assert_window(["F08.TXT"])  # 23 entries, 15 rows: the view stops at entry 9
        self.assert_window(["."], at=14)
        self.pane.type([PGUP, PGUP, HOME, UP])
        self.assert_window(["F00.TXT"])
        self.assert_selected_row(1)
        self.pane.type([DOWN, b"\r"])
        self.assertEqual(self.choice(), 'voxpick: choice " F01.TXT      ", spec "*.*"')

    def test_folders_in_folders_and_back_to_the_root(self):
        self.pane.type([F3] + text(b"\b\b\bs*") + [b"\r"])  # "S*" is "S*.*": the folder
        self.assert_window(["SUB", ".", ""])
        self.pane.type([b"\r"])
        self.assert_window(["S1.TXT", ".", ""])
        self.pane.type([F3] + text(b"\b\b*\r"))
        self.assert_window(["S1.TXT", "INNER", "."])
        self.pane.type([DOWN, b"\r"])
        self.assert_window(["DEEP.TXT", "."])
        self.pane.type([DOWN, b"\r"])  # " .": the root again
        self.assert_window(["F00.TXT"])
        self.pane.type(ESC)
        self.assertEqual(self.choice(), 'voxpick: choice "", spec "*"')

    def test_a_drive_change_and_a_new_spec(self):
        self.pane.type([F2, b"g"])
        self.assertIn("NEW DRIVE:", self.pane.text_when(lambda shown: "NEW DRIVE:" in shown))
        self.pane.type([b"d"])
        self.assert_window(["ON_D.TXT", "."])
        self.pane.type([F2, b"c", F3] + text(b"\b\b\b*.doc\r"))
        self.assert_window(["NOTES.DOC", "."])
        self.pane.type([b"\r"])
        self.assertEqual(self.choice(), 'voxpick: choice " NOTES.DOC    ", spec "*.DOC"')
        self.assertFalse(os.path.exists(os.path.join(self.folder, "DIRDAT.LST")))
        self.assertFalse(os.path.exists(os.path.join(self.folder, "DIRECT.LST")))

    def test_a_spec_the_interpreter_refuses_still_shows_the_root_entry(self):
        self.pane.type([F3] + text(b"\b\b\b*|X\r"))
        self.assert_window([".", ""])
        self.pane.type(ESC)
        self.assertEqual(self.choice(), 'voxpick: choice "", spec "*|X"')
        self.assertFalse(os.path.exists(os.path.join(self.folder, "DIRDAT.LST")))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
