"""VOXPREP on a real pseudo-terminal where it must refuse or change its characters: TERM=dumb
and a terminal whose entry cannot place the cursor are refused with a line that says what to
set (status 2, nothing drawn); under the C locale every byte is ASCII and the frames come from
the terminal's line-drawing set; under a Latin-1 locale (where the host has one) accented
letters go as Latin-1 bytes, and come as them in a bracketed paste.

Needs the start-up to call RefusalFor and to give the renderer the locale's codeset, and the
repeat probe to ask about glyphs of several bytes only under UTF-8."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from terminal_families_test import Run, environment, shows_first_screen  # noqa: E402

VOXPREP = os.path.abspath(sys.argv[1])


def latin1_locale(scratch):
    """A Latin-1 locale: the host's, or one made from its locale sources in `scratch`; the
    locale's name and the LOCPATH it needs (None for the host's own)."""
    names = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    name = next((n for n in names if re.search(r"8859-?1$", n, re.I)), None)
    if name:
        return name, None
    made = subprocess.run(["localedef", "-c", "-i", "en_US", "-f", "ISO-8859-1",
                           os.path.join(scratch, "en_US.ISO-8859-1")], capture_output=True)
    if os.path.isdir(os.path.join(scratch, "en_US.ISO-8859-1")):
        return "en_US.ISO-8859-1", scratch
    return None, made.stderr


class RefusalAndLocaleTest(unittest.TestCase):
    def start(self, env):
        run = Run(env)
        self.addCleanup(run.close)
        return run

    def assert_refused(self, run, term):
        self.assertEqual(run.status(), 2)
        self.assertIn(b"TERM=" + term.encode(), run.output)
        self.assertIn(b"Set TERM", run.output)
        self.assertNotIn(b"\x1b[", run.output)  # nothing drawn

    def test_a_dumb_terminal_is_refused(self):
        self.assert_refused(self.start(environment("dumb")), "dumb")

    def test_an_entry_that_cannot_place_the_cursor_is_refused(self):
        folder = tempfile.mkdtemp(prefix="voxprep-terminfo-")
        self.addCleanup(shutil.rmtree, folder, True)
        source = os.path.join(folder, "glass.src")
        with open(source, "w") as out:
            out.write("glass|a terminal that cannot move its cursor,\n\tcols#80, lines#25,\n")
        subprocess.run(["tic", "-o", folder, source], check=True)
        self.assert_refused(self.start(environment("glass", TERMINFO=folder)), "glass")

    def test_the_c_locale_gets_ascii_and_the_line_drawing_set(self):
        run = self.start(environment("xterm-256color", LANG="C", LC_ALL="C"))
        self.assertTrue(run.read_until(shows_first_screen), run.output[-300:])
        run.send(b"\x1b")
        self.assertEqual(run.status(), 0)
        self.assertEqual([b for b in run.output if b >= 0x80], [])
        self.assertIn(b"\x1b(0", run.output)

    def start_latin1(self):
        """The program in a Latin-1 locale, at its first screen."""
        scratch = tempfile.mkdtemp(prefix="voxprep-locale-")
        self.addCleanup(shutil.rmtree, scratch, True)
        name, path = latin1_locale(scratch)
        if not name:
            self.skipTest("no Latin-1 locale on this host, nor its sources: %r" % path)
        extra = {"LOCPATH": path} if path else {}
        run = self.start(environment("xterm-256color", LANG=name, LC_ALL=name, **extra))
        self.assertTrue(run.read_until(shows_first_screen), run.output[-300:])
        return run

    def test_a_latin1_locale_gets_latin1(self):
        run = self.start_latin1()
        run.send(b"\x1b")
        self.assertEqual(run.status(), 0)
        # No UTF-8 (whose continuation bytes are Latin-1's C1 controls), the probes included.
        self.assertEqual([b for b in run.output if 0x80 <= b < 0xA0], [])
        self.assertIn(b"\x1b(0", run.output)

    def test_text_pasted_in_latin1_lands_in_code_page_437(self):
        run = self.start_latin1()

        def send_and_wait(keys, shown):
            seen = len(run.output)
            run.send(keys)
            self.assertTrue(run.read_until(lambda output: shown in output[seen:]),
                            run.output[-300:])

        # Introduction and the port, baud rate, parity, data and stop bits: the initialization
        # string's field, where "e acute, E acute" is pasted as Latin-1's two bytes with a line
        # end between them; the field shows them in the locale's set.
        send_and_wait(b"\r" * 6, b"INITIALIZATION STRING IS:")
        send_and_wait(b"\x1b[200~\xe9\r\n\xc9\x1b[201~", b"\xe9\xc9")
        # The rest of the modem and miscellaneous prompts; ESC leaves the colour screen; the
        # path, and ESC at Data Write's key line ends the run.
        send_and_wait(b"\r" * 4, b"Message Text")
        send_and_wait(b"\x1b", b"Data Write")
        send_and_wait(b"C:\\COMMS\r", b"Press any key")
        with open(os.path.join(run.folder, "COMMS", "VOXRUN.CFG"), "rb") as f:
            self.assertEqual(f.read().split(b"\r\n")[5], b"ATDP\x82\x90")
        run.send(b"\x1b")
        self.assertEqual(run.status(), 0)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
