#!/usr/bin/env python3
"""Processor time VOXPREP uses while it waits for a key, measured in a real terminal (tmux):
at the Introduction (a blocking read), on the colour screen and in the colour picker (polling
loops that sleep in the terminal between looks).

    bench/idle_cpu.py build/voxprep [SECONDS]
"""

import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from tmux_harness import Pane, cpu_seconds, text  # noqa: E402


def measure(pane, seconds):
    pane.cells()
    pid = pane.pid()
    start = cpu_seconds(pid)
    time.sleep(seconds)
    return cpu_seconds(pid) - start


def main():
    program = os.path.abspath(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10
    pane = Pane(program, tempfile.mkdtemp(prefix="voxprep-idle-"))
    try:
        print("Introduction (WaitKey): %.2f s of processor in %g s" % (measure(pane, seconds),
                                                                       seconds))
        pane.type(text(b"\r\r\r\r\r\r\r\r\r\r"))
        print("colour screen (PollKey): %.2f s in %g s" % (measure(pane, seconds), seconds))
        pane.type(text(b"\r"))
        print("colour picker (PollKey): %.2f s in %g s" % (measure(pane, seconds), seconds))
    finally:
        pane.close()


if __name__ == "__main__":
    main()
