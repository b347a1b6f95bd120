"""Whole installations in a real terminal (tmux): the typical run and its edge cases, the
screens against the console's own cells, every file written byte for byte, the exit status and
the terminal's modes."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import DOWN, ESC, UP, Pane, headless_cells, same_screen, text  # noqa: E402

VOXPREP, HEADLESS, DEMO = (os.path.abspath(p) for p in sys.argv[1:4])
PRODUCT_FILES = ["VOXRUN.EXE", "QSHOW.EXE", "DOCUMENT.TXT", "INSTALL.TXT", "REGISTER.TXT"]

TUNES = [
    "MNT150L8O3EGGGL4FL8EL2GP8L8GAFAL4>CL8<AL2GP8L8GAFA>C<BAGAGECEGGGL4AL8BL2>C",
    "MNT150L8O2DP8>DL32EL8DC+<B>C+P8DEP8<ADP8>DL32EL8DC+<B>C+P8DEP8<ADP8>FL4AL8GFP8AL4>CL8<A+AP8"
    ">CL4EL8DC+<A+AGFE<DP8>DL32EL8DC+<B>C+P8DEP8<ADP8>DL32EL8DC+<B>C+P8DEP4FP8AL4>CL8<A+AGFD+GA+"
    "DC+DEP8FL4E.L8D",
    "MNT150L4O2GGAF+.L8GL4ABB>C<B.L8AL4GAGF+L2GP4L4>DDDD.L8CL4<B>CCCC.L8<BL4ABL8>C<BAGL4B.L8>CL4D"
    "L8EL16DCL4<BAL2G",
    "MST200L8O3E.L16DL8CDEDECDDDL2D.L8D.L16CL8<B>CDC+D<B>CCCL2C.L8<G.L16G+L8A.L16G+L8G.L16G+L8A."
    "L16G+L8G>DDL2D.L8<AG+AL4>DEL2G",
    "MNT255L4O4GL8GF+L4GGEDCEDL8DC+L4DD<BAGBA>D<G>D<F+>D<A>D<B>D<G>D<AGAP4>GL8GF+L4GGEDCEDL8DC+L4"
    "DD<BAGBA>D<G>D<F+>D<A>D<B>D<A>D<GEGP4>GL8GF+L4GGEDCEDL8DC+L4DD<BAGBA>D<G>D<F+>D<A>D<B>D<G>D<"
    "AGAP4>GL8GF+L4GGEDCEDL8DC+L4DD<BAGBA>D<G>D<F+>D<A>D<B>D<A>D<GEGP4",
]


def cfg_bytes(port="COM1"):
    lines = [port, "2400", "N", "8", "1", "ATDP", "40", "YES"] + [""] * 10 + ["*.FON", ""]
    lines += TUNES + [""] * 5
    return b"".join(line.encode() + b"\r\n" for line in lines)


def number_lines(values):
    return b"".join(b" %d \r\n" % v for v in values)


DEFAULT_TINTS = number_lines([i % 16 for i in range(55)])

# Introduction; COM2; ENTER at the other modem prompts and fields; sound and phonebook.
TO_COLOURS = text(b"\r \r\r\r\r\r\r\r\r\r")
# Main Menu Border's foreground from 9 to 10, then leave the colour screen.
COLOURS = DOWN + text(b"\r") + UP + text(b"\r") + ESC


class InstallTest(unittest.TestCase):
    def setUp(self):
        self.folder = self.product_folder()
        self.pane = None

    def tearDown(self):
        if self.pane:
            self.pane.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    @staticmethod
    def product_folder():
        folder = tempfile.mkdtemp(prefix="voxprep-install-")
        for name in PRODUCT_FILES:
            shutil.copy(os.path.join(DEMO, name), folder)
        return folder

    def start(self):
        self.pane = Pane(VOXPREP, self.folder)
        self.pane.cells()

    def read(self, name):
        with open(os.path.join(self.folder, name), "rb") as f:
            return f.read()

    def exists(self, name):
        return os.path.exists(os.path.join(self.folder, name))

    def run_keys(self, keys, prepare=None, typed=None):
        """Types the keys (as `typed` where they go out in other writes) and checks the screen
        against the console's own cells for them, run in a second folder prepared the same
        way."""
        twin = self.product_folder()
        try:
            if prepare:
                prepare(twin)
            want = headless_cells(HEADLESS, keys, twin)
        finally:
            shutil.rmtree(twin, ignore_errors=True)
        self.start()
        self.pane.type(typed or keys)
        got = self.pane.cells_when(lambda got: same_screen(got, want))
        for r in range(25):
            self.assertEqual(got[r][:80], want[r], "row %d after %r" % (r + 1, keys))
        return got

    def assert_ended_cleanly(self, status=0):
        self.assertEqual(self.pane.status(), status)
        self.assertTrue(self.pane.modes_kept())

    def test_the_typical_run(self):
        self.run_keys(TO_COLOURS + COLOURS + text(b"C:\\COMMS\r") + text(b"xx"))
        self.assertIn("Final Message", self.pane.text())
        self.pane.type(text(b"x"))
        self.assert_ended_cleanly()
        self.assertEqual(self.read("COMMS/VOXRUN.CFG"), cfg_bytes("COM2"))
        self.assertEqual(len(self.read("COMMS/VOXRUN.CFG")), 834)
        self.assertEqual(self.read("COMMS/TINTS.DAT"), DEFAULT_TINTS)
        scheme = [10, 0, 11, 0, 10, 0, 14, 4, 0, 7, 11, 0, 4, 0, 10, 1, 15, 1, 14, 0, 11, 1, 15,
                  0, 8, 9, 0, 13, 0, 10, 0, 14, 1, 15, 0, 0, 5, 0, 2]
        self.assertEqual(self.read("TINTS.DAT"), number_lines(scheme))
        for name in PRODUCT_FILES:
            self.assertEqual(self.read("COMMS/" + name), self.read(name), name)

    def test_control_characters_typed_into_a_field_stay_out_of_the_file(self):
        # (Ctrl+Z and Ctrl+\\ are the terminal's signal keys, never typed into a field.)
        keys = text(b"\r\r\r\r\r\rX\x0aY\x02Z\x01\x04\x18\r\r\r\r") + ESC + text(b"C:\\COMMS\r")
        self.run_keys(keys)
        self.pane.type(ESC)
        self.assert_ended_cleanly()
        lines = self.read("COMMS/VOXRUN.CFG").split(b"\r\n")
        self.assertEqual(len(lines), 31)  # 30 lines, each ended
        self.assertEqual(lines[5], b"ATDPXYZ")

    def test_port_none_and_an_empty_path(self):
        self.run_keys(text(b"\r  \r\r\r") + ESC + text(b"\r"))
        self.assertIn("Required parameter missing", self.pane.text())
        self.pane.type(ESC)
        self.assert_ended_cleanly()
        self.assertEqual(self.read("VOXRUN.CFG"), cfg_bytes("NONE"))
        self.assertEqual(self.read("TINTS.DAT"), DEFAULT_TINTS)

    def test_an_existing_folder_is_reused(self):
        os.mkdir(os.path.join(self.folder, "COMMS"))
        with open(os.path.join(self.folder, "COMMS", "VOXRUN.CFG"), "wb") as f:
            f.write(b"old")
        self.run_keys(TO_COLOURS + ESC + text(b"C:\\COMMS\r"),
                      prepare=lambda twin: os.mkdir(os.path.join(twin, "COMMS")))
        self.assertIn("Unable to create directory", self.pane.text().split("\n")[7])
        self.assertEqual(self.read("COMMS/VOXRUN.CFG"), cfg_bytes("COM2"))

    def test_a_missing_product_file(self):
        os.remove(os.path.join(self.folder, "INSTALL.TXT"))
        self.run_keys(TO_COLOURS + ESC + text(b"C:\\COMMS\rx"),
                      prepare=lambda twin: os.remove(os.path.join(twin, "INSTALL.TXT")))
        self.assertIn("File not found - INSTALL", self.pane.text())
        self.assertFalse(self.exists("COMMS/INSTALL.TXT"))
        for name in ["VOXRUN.EXE", "QSHOW.EXE", "DOCUMENT.TXT", "REGISTER.TXT"]:
            self.assertTrue(self.exists("COMMS/" + name), name)

    def test_esc_at_the_data_write_key_line(self):
        self.start()
        self.pane.type(TO_COLOURS + ESC + text(b"C:\\COMMS\r") + ESC)
        self.assert_ended_cleanly()
        self.assertEqual(self.read("COMMS/VOXRUN.CFG"), cfg_bytes("COM2"))
        self.assertEqual(self.read("COMMS/TINTS.DAT"), DEFAULT_TINTS)
        self.assertFalse(self.exists("COMMS/VOXRUN.EXE"))

    def test_esc_at_the_file_transfer_key_line(self):
        self.start()
        self.pane.type(TO_COLOURS + ESC + text(b"C:\\COMMS\rx") + ESC)
        self.assert_ended_cleanly()
        self.assertTrue(self.exists("COMMS/REGISTER.TXT"))
        # the screen stays; the line end that puts the prompt below it scrolls row 1 away
        self.assertIn("Tranferring these files:", self.pane.text())

    def test_esc_at_every_prompt_before_the_installation_writes_nothing(self):
        for keys in (ESC, text(b"\r") + ESC, text(b"\r\r\r") + ESC, text(b"\r\r\r\r\r\r\r") + ESC,
                     text(b"\r\r\r\r\r\r\r\r") + ESC, text(b"\r\r\r\r\r\r\r\r\r") + ESC):
            with self.subTest(keys=keys):
                self.start()
                self.pane.type(keys)
                self.assert_ended_cleanly()
                self.assertEqual(sorted(os.listdir(self.folder)), sorted(PRODUCT_FILES))
                self.pane.close()
                self.pane = None

    def test_a_missing_parent_folder_is_a_fatal_error(self):
        keys = TO_COLOURS + ESC + text(b"C:\\NOPE\\COMMS\r")
        # "k" goes out in one write with the ENTER that fails: however slow the machine, it is
        # still waiting to be taken when the report's pause begins, and the pause drops it
        self.run_keys(keys, typed=keys[:-1] + [b"\rk"])
        screen = self.pane.text().split("\n")
        self.assertTrue(screen[11].startswith("Path not found in module VOXPREP  at address "))
        self.assertTrue(screen[13].startswith("Hit any key to return to system "))
        time.sleep(0.8)  # past the pause: a "k" taken as the answer would have ended the run
        self.assertFalse(os.path.exists(os.path.join(self.pane.work, "status")))
        self.pane.press_until_ended(text(b"k"))
        self.assert_ended_cleanly(status=76)  # the report's error number: Path not found
        self.assertFalse(self.exists("NOPE"))
        self.assertFalse(self.exists("VOXRUN.CFG"))

    def outside(self, content=b"victim data"):
        """A file outside the drive, removed with the test."""
        folder = tempfile.mkdtemp(prefix="voxprep-outside-")
        self.addCleanup(shutil.rmtree, folder, True)
        path = os.path.join(folder, "victim")
        with open(path, "wb") as f:
            f.write(content)
        return path

    def test_links_that_lead_out_are_never_written_through(self):
        victim = self.outside()
        for name in ["TINTS.DAT", "tints.dat"]:
            with self.subTest(link=name):
                os.symlink(victim, os.path.join(self.folder, name))
                self.start()
                self.pane.type(TO_COLOURS + ESC)
                self.pane.wait_for(lambda: "in module VOXPREP" in self.pane.text())
                self.assertIn("Path/File access error in module VOXPREP  at address ",
                              self.pane.text())
                self.pane.press_until_ended(text(b"k"))  # what the report's pause drops
                self.assert_ended_cleanly(status=75)  # Path/File access error
                with open(victim, "rb") as f:
                    self.assertEqual(f.read(), b"victim data")
                self.assertTrue(os.path.islink(os.path.join(self.folder, name)))
                os.remove(os.path.join(self.folder, name))
                self.pane.close()
                self.pane = None

    def test_a_copy_target_that_leads_out_is_refused(self):
        victim = self.outside()
        os.mkdir(os.path.join(self.folder, "COMMS"))
        os.symlink(victim, os.path.join(self.folder, "COMMS", "VOXRUN.EXE"))
        self.start()
        self.pane.type(TO_COLOURS + ESC + text(b"C:\\COMMS\r") + text(b"x"))
        self.pane.wait_for(lambda: "Press Any Key" in self.pane.text())
        self.assertIn("Access denied", self.pane.text())
        self.pane.type(text(b"xx"))
        self.assert_ended_cleanly()
        with open(victim, "rb") as f:
            self.assertEqual(f.read(), b"victim data")
        self.assertEqual(self.read("COMMS/QSHOW.EXE"), self.read("QSHOW.EXE"))

    def test_a_full_disk_keeps_the_old_configuration_whole(self):
        comms = os.path.join(self.folder, "COMMS")
        os.mkdir(comms)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", comms],
                                 capture_output=True)
        if mounted.returncode != 0:
            self.skipTest("cannot mount a small tmpfs for a full disk: %s"
                          % mounted.stderr.decode().strip())
        self.addCleanup(subprocess.run, ["umount", "-l", comms])
        old = b"the old settings\r\n"
        with open(os.path.join(comms, "VOXRUN.CFG"), "wb") as f:
            f.write(old)
        try:
            with open(os.path.join(comms, ".filler"), "wb") as f:
                while True:
                    f.write(b"f" * 4096)
                    f.flush()
        except OSError:
            pass
        self.start()
        self.pane.type(TO_COLOURS + ESC + text(b"C:\\COMMS\r"))
        self.pane.wait_for(lambda: "in module VOXPREP" in self.pane.text())
        self.assertIn("Disk full in module VOXPREP  at address ", self.pane.text())
        self.pane.press_until_ended(text(b"k"))  # what the report's pause drops
        self.assert_ended_cleanly(status=61)  # Disk full
        self.assertEqual(self.read("COMMS/VOXRUN.CFG"), old)
        self.assertEqual(sorted(os.listdir(comms)), [".filler", "VOXRUN.CFG"])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
