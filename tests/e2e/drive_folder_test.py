"""The drive's folder under a hostile host, with the real VOXPREP in tmux: a link put in the
place of the drive's folder while the wizard waits is never written through, and what a run
killed in the middle of replacing a file leaves behind is cleared by the next run that writes
that folder, and only that."""

import os
import shutil
import signal
import subprocess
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


def descendants(pid):
    """The processes below `pid`, its own included."""
    found, todo = [], [pid]
    while todo:
        pid = todo.pop()
        found.append(pid)
        for task in os.listdir("/proc/%d/task" % pid):
            with open("/proc/%d/task/%s/children" % (pid, task)) as f:
                todo += [int(child) for child in f.read().split()]
    return found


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

    def kill(self):
        """Kills the program with SIGKILL, as a power cut or the OOM killer would end it."""
        # the program first, then what holds it (a traced program dies only once it runs again)
        for pid in sorted(descendants(self.pane.pid()),
                          key=lambda pid: os.path.realpath("/proc/%d/exe" % pid) != VOXPREP):
            os.kill(pid, signal.SIGKILL)
        self.pane.status()
        self.pane.close()
        self.pane = None

    def hidden(self, folder):
        return sorted(n for n in os.listdir(folder) if n.startswith(".")) \
            if os.path.isdir(folder) else []

    def assert_next_run_clears(self, leftover):
        """Another run that writes COMMS removes `leftover` and what the program makes for other
        names, and leaves every other hidden file."""
        comms = os.path.join(self.folder, "COMMS")
        made = [".notes.0123abcd.tmp", ".QSHOW.EXE.89abcdef.tmp"]
        kept = [".VOXRUN.CFG.tmp", ".VOXRUN.CFG.0123ABCD.tmp", ".VOXRUN.CFG.0123abc.tmp",
                ".VOXRUN.CFG.0123abcd.tmp.old", ".long file name.txt.0123abcd.tmp", ".profile"]
        for name in made + kept:
            with open(os.path.join(comms, name), "w") as f:
                f.write("partial")
        self.assertEqual(self.hidden(comms), sorted(made + kept + [leftover]))
        self.start()
        self.at_data_write()
        self.pane.type(text(b"C:\\COMMS\r"))
        self.pane.text_when(lambda shown: WRITTEN in shown)
        self.pane.type(ESC)
        self.assertEqual(self.pane.status(), 0)
        self.assertEqual(self.hidden(comms), sorted(kept))
        self.assertEqual(sorted(n for n in os.listdir(comms) if not n.startswith(".")),
                         ["TINTS.DAT", "VOXRUN.CFG"])

    def held_at_the_rename(self, without_unnamed_files=False):
        """Runs the program under strace, which holds its second rename (the first puts the
        colour screen's TINTS.DAT in place) long enough, types C:\\COMMS and kills it as soon as
        a hidden new file is in COMMS: the new VOXRUN.CFG, complete and named but not yet in
        place. Without unnamed files (in a mount namespace whose /proc is empty) a new file has
        its hidden name from the start, and the kill may find it half written."""
        strace = shutil.which("strace")
        if not strace:
            self.skipTest("strace is needed to hold the program between its write and rename")
        held = "%s -f -qq -o /dev/null -e inject=rename,renameat,renameat2:delay_enter=60s:when=2 %s" \
            % (strace, VOXPREP)
        if without_unnamed_files:
            if subprocess.run(["unshare", "-m", "true"], capture_output=True).returncode != 0:
                self.skipTest("cannot make a mount namespace here")
            script = os.path.join(self.root, "without-proc")
            with open(script, "w") as f:
                f.write("#!/bin/sh\nmount -t tmpfs none /proc && exec %s\n" % held)
            os.chmod(script, 0o755)
            held = "unshare -m " + script
        self.start(held)
        self.at_data_write()
        self.pane.type(text(b"C:\\COMMS\r"))
        comms = os.path.join(self.folder, "COMMS")
        Pane.wait_for(lambda: self.hidden(comms), timeout=20)
        self.kill()
        [leftover] = self.hidden(comms)
        self.assertRegex(leftover, r"^\.VOXRUN\.CFG\.[0-9a-f]{8}\.tmp$")
        return leftover

    def test_a_run_killed_between_writing_and_renaming_leaves_what_the_next_clears(self):
        self.assert_next_run_clears(self.held_at_the_rename())

    def test_where_the_host_has_no_unnamed_files_a_killed_run_leaves_what_the_next_clears(self):
        self.assert_next_run_clears(self.held_at_the_rename(without_unnamed_files=True))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
