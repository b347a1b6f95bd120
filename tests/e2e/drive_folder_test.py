"""The drive's folder under a hostile host, with the real VOXPREP in tmux: a link put in the
place of the drive's folder while the wizard waits is never written through."""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import ESC, Pane, text  # noqa: E402

VOXPREP, DEMO = (os.path.abspath(p) for p in sys.argv[1:3])
PRODUCT_FILES = ["VOXRUN.EXE", "QSHOW.EXE", "DOCUMENT.TXT", "INSTALL.TXT", "REGISTER.TXT"]
# Introduction; ENTER at every modem and miscellaneous prompt; ESC leaves the colour screen.
TO_DATA_WRITE = text(b"\r" * 10) + ESC
DATA_WRITE = "Data Write"
WRITTEN = "Press any key to continue"


class DriveFolderTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="voxprep-drive-")
        self.addCleanup(shutil.rmtree, self.root, True)
        self.folder = os.path.join(self.root, "c")
        os.mkdir(self.folder)
        for name in PRODUCT_FILES:
            shutil.copy(os.path.join(DEMO, name), self.folder)
        self.pane = None

    def tearDown(self):
        if self.pane:
            self.pane.close()

    def start(self, program=VOXPREP):
        self.pane = Pane(program, self.folder)

    def at_data_write(self):
        self.pane.type(TO_DATA_WRITE)
        self.pane.text_when(lambda shown: DATA_WRITE in shown)

    def test_a_link_put_in_the_place_of_the_drive_is_never_written_through(self):
        elsewhere = os.path.join(self.root, "elsewhere")
        os.mkdir(elsewhere)
        moved = os.path.join(self.root, "c-moved")
        self.start()
        self.at_data_write()
        # while the wizard waits, the drive's folder is renamed and a link to another folder
        # takes its name
        os.rename(self.folder, moved)
        os.symlink(elsewhere, self.folder)
        self.pane.type(text(b"C:\\COMMS\r"))
        shown = self.pane.text_when(lambda shown: WRITTEN in shown)
        self.assertIn(WRITTEN, shown)
        self.pane.type(ESC)
        self.assertEqual(self.pane.status(), 0)
        self.assertEqual(os.listdir(elsewhere), [], "written through the link")
        # the run went on in the folder it opened at its start, under its new name
        self.assertEqual(sorted(os.listdir(os.path.join(moved, "COMMS"))),
                         ["TINTS.DAT", "VOXRUN.CFG"])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
