"""`cmake --install` into a fresh prefix: the three programs, their compressed manual pages,
the changelog and the copyright in the usual folders; the installed programs run, and the
manual pages name their version."""

import gzip
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CMAKE = sys.argv[1]
BUILD = os.path.abspath(sys.argv[2])


class InstallTest(unittest.TestCase):
    def setUp(self):
        self.prefix = tempfile.mkdtemp(prefix="voxprep-prefix-")
        subprocess.run([CMAKE, "--install", BUILD, "--prefix", self.prefix], check=True,
                       capture_output=True, timeout=120)

    def tearDown(self):
        shutil.rmtree(self.prefix)

    def test_programs_and_manual_pages(self):
        files = sorted(os.path.relpath(os.path.join(d, f), self.prefix)
                       for d, _, names in os.walk(self.prefix) for f in names)
        self.assertEqual(files, ["bin/voxpick", "bin/voxprep", "bin/voxshot",
                                 "share/doc/voxprep/changelog.gz",
                                 "share/doc/voxprep/copyright",
                                 "share/man/man1/voxpick.1.gz", "share/man/man1/voxprep.1.gz",
                                 "share/man/man1/voxshot.1.gz"])
        version = subprocess.run([os.path.join(self.prefix, "bin/voxprep"), "--version"],
                                 capture_output=True, check=True).stdout.decode().split()[1]
        shot = subprocess.run([os.path.join(self.prefix, "bin/voxshot"), "--version"],
                              capture_output=True, check=True).stdout.decode()
        self.assertEqual(shot, "voxshot %s\n" % version)
        for page in ("voxprep", "voxshot", "voxpick"):
            with gzip.open(os.path.join(self.prefix, "share/man/man1", page + ".1.gz"), "rt") as f:
                header = f.readline()
            self.assertTrue(header.startswith(".TH %s 1 " % page.upper()), header)
            self.assertIn('"voxprep %s"' % version, header)

    @unittest.skipUnless(shutil.which("man"), "man is not installed")
    def test_the_manual_pages_read_without_warnings(self):
        env = dict(os.environ, MANPATH=os.path.join(self.prefix, "share/man"), MANWIDTH="80")
        for page in ("voxprep", "voxshot", "voxpick"):
            result = subprocess.run(["man", "--warnings", page], env=env, capture_output=True,
                                    timeout=60)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(result.stderr, b"", page)
            self.assertIn(b"NAME", result.stdout)
        text = subprocess.run(["man", "voxprep"], env=env, capture_output=True).stdout
        for section in (b"SYNOPSIS", b"DESCRIPTION", b"KEYS", b"ENVIRONMENT", b"FILES",
                        b"EXIT STATUS", b"EXAMPLES"):
            self.assertIn(section, text)

    @unittest.skipUnless(shutil.which("mandoc"), "mandoc is not installed")
    def test_mandoc_finds_nothing_to_say(self):
        for page in ("voxprep", "voxshot", "voxpick"):
            path = os.path.join(self.prefix, "share/man/man1", page + ".1.gz")
            result = subprocess.run(["mandoc", "-T", "lint", "-W", "style", path],
                                    capture_output=True)
            self.assertEqual(result.stdout + result.stderr, b"", page)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
