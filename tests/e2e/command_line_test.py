"""The command lines of the built programs: --help, --version and refused arguments, alike in
the three; settings refused before anything is drawn; voxprep with no argument as before;
voxshot's pictures, its refusals and its exit status."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from xml.etree import ElementTree

VOXPREP = os.path.abspath(sys.argv[1])
VOXSHOT = os.path.abspath(sys.argv[2])
VOXPICK = os.path.abspath(sys.argv[3])
SVG = "{http://www.w3.org/2000/svg}"


def run(args, stdin=b"", cwd=None, env=None):
    return subprocess.run(args, input=stdin, capture_output=True, cwd=cwd, timeout=30, env=env)


class EveryProgramTest(unittest.TestCase):
    def test_help_version_and_unknown_options_alike(self):
        for program, name in ((VOXPREP, b"voxprep"), (VOXPICK, b"voxpick"), (VOXSHOT, b"voxshot")):
            with self.subTest(program=name):
                help_ = run([program, "--help"])
                self.assertEqual((help_.returncode, help_.stderr), (0, b""))
                self.assertTrue(help_.stdout.startswith(b"Usage: " + name + b" "))
                self.assertIn(b"Exit status", help_.stdout)
                version = run([program, "--version"])
                self.assertEqual((version.returncode, version.stderr), (0, b""))
                self.assertRegex(version.stdout, rb"^" + name + rb" \d+\.\d+\.\d+\n$")
                unknown = run([program, "--frobnicate"])
                self.assertEqual(unknown.returncode, 2)
                self.assertEqual(unknown.stdout, b"")
                self.assertEqual(unknown.stderr, name + b": unknown option '--frobnicate' (see "
                                 + name + b" --help)\n")


class SettingsTest(unittest.TestCase):
    """A mistyped setting is refused in one line, status 2, before the terminal is touched."""

    def test_each_bad_setting_is_named(self):
        folder = tempfile.mkdtemp(prefix="voxprep-settings-")
        self.addCleanup(shutil.rmtree, folder)
        missing = os.path.join(folder, "no", "such", "folder")
        cases = [
            ({"VOXPREP_DRIVE_C": missing}, "VOXPREP_DRIVE_C=%s: the folder cannot be used" % missing),
            ({"VOXPREP_DRIVE_7": folder}, "VOXPREP_DRIVE_7=%s: not a drive letter" % folder),
            ({"COMSPEC": missing}, "COMSPEC=%s: the interpreter cannot be run" % missing),
            ({"ESCDELAY": "soon"}, "ESCDELAY=soon: not a number of milliseconds"),
        ]
        for program, name in ((VOXPREP, "voxprep"), (VOXPICK, "voxpick")):
            for settings, message in cases:
                with self.subTest(program=name, settings=settings):
                    env = dict(os.environ, **settings)
                    result = run([program], stdin=b"\r", cwd=folder, env=env)
                    self.assertEqual(result.returncode, 2)
                    self.assertEqual(result.stdout, b"")  # nothing drawn
                    self.assertTrue(result.stderr.decode().startswith(name + ": " + message),
                                    result.stderr)
                    self.assertEqual(result.stderr.count(b"\n"), 1)
        self.assertEqual(os.listdir(folder), [])  # nothing written either


class VoxprepTest(unittest.TestCase):
    def test_help_and_version(self):
        help_ = run([VOXPREP, "--help"])
        self.assertEqual(help_.returncode, 0)
        self.assertEqual(help_.stderr, b"")
        self.assertTrue(help_.stdout.startswith(b"Usage: voxprep [--help | --version]\n"))
        for part in (b"VOXPREP_DRIVE_<L>", b"COMSPEC", b"ESCDELAY", b"TERM", b"VOXRUN.CFG",
                     b"TINTS.DAT", b"ESC", b"Exit status"):
            self.assertIn(part, help_.stdout)
        version = run([VOXPREP, "--version"])
        self.assertEqual(version.returncode, 0)
        self.assertRegex(version.stdout.decode(), r"^voxprep \d+\.\d+\.\d+\n$")

    def test_any_other_argument_is_refused_in_one_line(self):
        for args in (["-h"], ["--verbose"], ["x"], ["--help", "--version"], ["--version", "x"],
                     ["\x1b[2J"]):
            with self.subTest(args=args):
                result = run([VOXPREP] + args, stdin=b"\r")
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")  # nothing drawn, the wizard never ran
                self.assertEqual(result.stderr.count(b"\n"), 1)
                self.assertTrue(result.stderr.startswith(b"voxprep: "))
                self.assertNotIn(b"\x1b", result.stderr)

    def test_no_argument_runs_the_wizard_as_before(self):
        folder = tempfile.mkdtemp(prefix="voxprep-cli-")
        try:
            result = run([VOXPREP], stdin=b"\x1b", cwd=folder)
            self.assertEqual(result.returncode, 0)
            self.assertEqual(result.stderr, b"")
            lines = result.stdout.decode().split("\n")
            self.assertIn("Vox-Run Installation and Set-Up:  Introduction", lines[0])
            self.assertIn("WELCOME TO VOXPREP.", lines[4])
        finally:
            shutil.rmtree(folder)


class FatalErrorTest(unittest.TestCase):
    """A fatal report ends the run with its error number, and one line on standard error names
    the DOS path, the host path it meant and the host's reason."""

    def test_the_status_and_the_line_that_names_the_file(self):
        folder = tempfile.mkdtemp(prefix="voxprep-fatal-")
        self.addCleanup(shutil.rmtree, folder)
        keys = b"\r" * 10 + b"\x1bC:\\NODIR\\SUB\r"
        result = run([VOXPREP], stdin=keys, cwd=folder)
        self.assertEqual(result.returncode, 76)
        self.assertIn(b"Path not found in module VOXPREP  at address ", result.stdout)
        host = os.path.join(os.path.realpath(folder), "NODIR", "SUB", "VOXRUN.CFG")
        self.assertEqual(result.stderr.decode(),
                         "voxprep: Path not found: C:\\NODIR\\SUB\\VOXRUN.CFG (%s): "
                         "No such file or directory\n" % host)
        shot = run([VOXSHOT, "-"], stdin=b"<Enter>x10 <Esc> C:\\NODIR\\SUB<Enter> k")
        self.assertEqual(shot.returncode, 76)
        self.assertRegex(shot.stderr.decode(),
                         r"^voxshot: Path not found: C:\\NODIR\\SUB\\VOXRUN.CFG \(/.*/NODIR/SUB/"
                         r"VOXRUN.CFG\): No such file or directory\n$")


class VoxshotTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="voxshot-cli-")

    def tearDown(self):
        shutil.rmtree(self.folder)

    def path(self, *names):
        return os.path.join(self.folder, *names)

    def test_pictures_of_the_marked_screens(self):
        result = run([VOXSHOT, "--out", self.path("shots"), "-"],
                     stdin=b"@intro <Enter> <Space> @modem <Esc>")
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(sorted(os.listdir(self.path("shots"))),
                         ["intro.svg", "intro.txt", "modem.svg", "modem.txt"])
        # The picture is well-formed XML whose 25 text rows hold the screen's 80 characters.
        root = ElementTree.parse(self.path("shots", "modem.svg")).getroot()
        self.assertEqual(root.tag, SVG + "svg")
        rows = ["".join(t.itertext()) for t in root.iter(SVG + "text")]
        self.assertEqual(len(rows), 25)
        self.assertTrue(all(len(row) == 80 for row in rows))
        self.assertIn("MODEM IS INSTALLED IN [COM1/COM2/None]:  COM2", rows[4])
        with open(self.path("shots", "intro.txt"), encoding="utf-8") as txt:
            lines = txt.read().split("\n")
        self.assertEqual(len(lines), 51)
        self.assertIn("Introduction", lines[0])
        self.assertEqual(lines[25][:8], "1F1F1F1F")  # white on blue

    def test_ansi_text_on_standard_output(self):
        result = run([VOXSHOT, "--ansi", "-"], stdin=b"@intro <Esc>")
        self.assertEqual(result.returncode, 0)
        lines = result.stdout.decode().split("\n")
        self.assertEqual(lines[0], "@intro")
        self.assertIn("\x1b[0;97;44m    Vox-Run Installation", lines[1])
        self.assertEqual(len(lines), 27)

    def test_a_bad_script_is_refused_before_anything_runs(self):
        script = self.path("bad.keys")
        with open(script, "w") as f:
            f.write("@intro <Enter>\n  <Entr> @modem\n")
        result = run([VOXSHOT, "--out", self.path("shots"), script])
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stderr.decode(),
                         "voxshot: %s:2:3: unknown key <Entr>\n" % script)
        self.assertFalse(os.path.exists(self.path("shots")))

    def test_refusals_of_the_command_line(self):
        cases = [
            ([], "no key script given"),
            (["--out"], "--out needs a folder"),
            (["--frobnicate", "x"], "unknown option '--frobnicate'"),
            (["a", "b"], "one key script only"),
            ([self.path("missing.keys")], "cannot read"),
            (["-"], "the script saves screens: say where, with --out DIR or --ansi"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                result = run([VOXSHOT] + args, stdin=b"@a <Esc>")
                self.assertEqual(result.returncode, 2)
                self.assertIn(message, result.stderr.decode())
                self.assertEqual(result.stderr.count(b"\n"), 1)

    def test_the_status_tells_whether_the_script_fitted_the_run(self):
        self.assertEqual(run([VOXSHOT, "-"], stdin=b"<Esc>").returncode, 0)
        short = run([VOXSHOT, "-"], stdin=b"<Enter>")
        self.assertEqual(short.returncode, 1)
        self.assertIn(b"ran out of keys", short.stderr)
        long_ = run([VOXSHOT, "-"], stdin=b"<Esc> more")
        self.assertEqual(long_.returncode, 1)
        self.assertIn(b"4 key(s) of the script unread", long_.stderr)

    def test_here_answers_the_wizard_in_the_current_folder(self):
        for name in ("VOXRUN.EXE", "QSHOW.EXE", "DOCUMENT.TXT", "INSTALL.TXT", "REGISTER.TXT"):
            with open(self.path(name), "w") as f:
                f.write("stand-in " + name)
        result = run([VOXSHOT, "--here", "-"], cwd=self.folder,
                     stdin=b"<Enter>x10 <Esc> C:\\COMMS<Enter> <Enter>x3")
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(sorted(os.listdir(self.path("COMMS"))),
                         ["DOCUMENT.TXT", "INSTALL.TXT", "QSHOW.EXE", "REGISTER.TXT",
                          "TINTS.DAT", "VOXRUN.CFG", "VOXRUN.EXE"])
        self.assertTrue(os.path.exists(self.path("TINTS.DAT")))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
