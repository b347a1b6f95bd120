"""The program in a real xterm with its stock settings, driven by real key events: ESC, Alt+C
(which a stock xterm sends in its 8-bit meta form), Ctrl+C, and a paste with the middle
button."""

import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xterm_harness import Display, Xterm, missing_tools, wait_for  # noqa: E402

VOXPREP = os.path.abspath(sys.argv[1])
DEMO = os.path.abspath(sys.argv[2])
PRODUCT_FILES = ["VOXRUN.EXE", "QSHOW.EXE", "DOCUMENT.TXT", "INSTALL.TXT", "REGISTER.TXT"]
# From the Introduction to the colour screen, every option as it is.
TO_COLOURS = ["Return"] + ["Return"] * 9
DISPLAY = None


def setUpModule():
    global DISPLAY
    missing = missing_tools()
    if missing:
        raise unittest.SkipTest("not installed: " + ", ".join(missing))
    DISPLAY = Display()


def tearDownModule():
    if DISPLAY:
        DISPLAY.close()


class RealXtermTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="voxprep-xterm-run-")
        for name in PRODUCT_FILES:
            shutil.copy(os.path.join(DEMO, name), self.folder)
        self.term = None

    def tearDown(self):
        if self.term:
            self.term.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def start(self):
        self.term = Xterm(DISPLAY, VOXPREP, self.folder)
        self.term.wait_until_up()
        self.term.wait_for_output("WELCOME TO VOXPREP.")

    def test_esc_ends_the_run_at_the_introduction(self):
        self.start()
        self.term.keys("Escape")
        self.assertEqual(self.term.status(), 0)
        self.assertTrue(self.term.modes_kept())

    def test_alt_c_opens_the_preset_menu(self):
        self.start()
        self.term.keys(*TO_COLOURS)
        self.term.wait_for_output("ALT-C = Custom Menu")
        since = len(self.term.output())
        self.term.keys("alt+c")
        self.term.wait_for_output("MonoChrome II", since=since)
        # Preset 2 chosen, the colour screen left: its TINTS.DAT has that scheme.
        self.term.keys("2")
        time.sleep(0.3)
        self.term.keys("Escape")
        wait_for(lambda: os.path.exists(os.path.join(self.folder, "TINTS.DAT")))
        self.term.keys("Escape")  # in the installation field: empties it
        self.term.keys("Escape")  # at the key line: ends the run

    def test_ctrl_c_ends_the_run_as_an_interrupt(self):
        self.start()
        self.term.keys("ctrl+c")
        self.assertEqual(self.term.status(), 130)
        self.assertTrue(self.term.modes_kept())
        self.assertEqual(sorted(os.listdir(self.folder)), sorted(PRODUCT_FILES))

    def test_a_paste_goes_into_a_field_whole_and_never_accepts_it(self):
        self.start()
        self.term.keys(*TO_COLOURS)
        self.term.wait_for_output("ALT-C = Custom Menu")
        self.term.keys("Escape")
        self.term.wait_for_output("Installation Path")
        self.term.paste("C:\\COMMS\n")
        self.term.wait_for_output("C:\\COMMS")
        time.sleep(0.3)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "COMMS")))
        self.term.keys("Return")
        wait_for(lambda: os.path.exists(os.path.join(self.folder, "COMMS", "VOXRUN.CFG")))
        self.term.keys("Escape")
        self.assertEqual(self.term.status(), 0)

    def test_a_paste_where_no_field_is_open_is_ignored(self):
        self.start()
        self.term.paste("pasted text\n")
        time.sleep(0.5)
        self.assertNotIn(b"Modem Installation", self.term.output())
        self.term.keys("Escape")
        self.assertEqual(self.term.status(), 0)


if __name__ == "__main__":
    if missing_tools():
        print("skipped, not installed: " + ", ".join(missing_tools()))
        sys.exit(77)  # the test runner's status for a test skipped
    unittest.main(argv=[sys.argv[0], "-v"])
