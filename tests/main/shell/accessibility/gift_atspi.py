#!/usr/bin/env python3
"""Finds the gift viewer's miniature through AT-SPI and turns it with its actions.

Usage: gift_atspi.py FIXTURE. Run on a private session bus (dbus-run-session) with a display.
The fixture prints "turn <radians> rest <radians>" whenever the miniature's turn changes.
"""
import os
import queue
import subprocess
import sys
import threading

import pyatspi
from atspi_support import find_in, wait_for

TITLE = "Kyoto pagoda"


def miniature_of(app_name):
    return find_in(app_name, lambda a: a.description == "Adjust to turn the miniature")


def main():
    fixture = sys.argv[1]
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
               QT_ACCESSIBILITY="1")
    process = subprocess.Popen([fixture], env=env, stdout=subprocess.PIPE, text=True)
    turns = queue.Queue()

    def read():
        for line in process.stdout:
            parts = line.split()
            if len(parts) == 4 and parts[0] == "turn":
                turns.put((float(parts[1]), float(parts[3])))

    threading.Thread(target=read, daemon=True).start()
    latest = [None]

    def turned(test):
        def check():
            while not turns.empty():
                latest[0] = turns.get()
            return latest[0] is not None and test(*latest[0])
        return check

    try:
        miniature = wait_for("the miniature", lambda: miniature_of(os.path.basename(fixture)))
        assert miniature.name == TITLE, miniature.name
        action = miniature.queryAction()
        offered = [action.getName(i) for i in range(action.nActions)]
        assert "Face front" in offered, offered
        decrease = [n for n in offered if n.lower().startswith("decrease")]
        assert decrease, offered
        assert action.doAction(offered.index(decrease[0]))
        wait_for("the turn away", turned(lambda turn, rest: abs(turn - rest) > 0.5), 10)
        assert action.doAction(offered.index("Face front"))
        wait_for("the turn to the front", turned(lambda turn, rest: abs(turn - rest) < 1e-3), 10)
        print("Miniature:", miniature.name, offered, "faces front at", latest[0][0])
    finally:
        process.terminate()
        process.wait(10)


if __name__ == "__main__":
    main()
