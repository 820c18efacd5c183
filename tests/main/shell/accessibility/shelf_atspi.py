#!/usr/bin/env python3
"""Reads the demo shelf's keepsakes through AT-SPI and moves one with its "Move Right" action.

Usage: shelf_atspi.py FIXTURE. Run on a private session bus (dbus-run-session) with a display.
"""
import os
import subprocess
import sys

import pyatspi
from atspi_support import find_in, wait_for

HELP = "Drag sideways to turn it. Drag up, then across, to move it."


def shelf_of(app_name):
    return find_in(app_name, lambda a: a.name == "Shelf", lambda found: found.childCount == 3)


def buttons(shelf):
    children = [shelf.getChildAtIndex(i) for i in range(shelf.childCount)]
    return [(c.name, c.getRole()) for c in children if c is not None]


def names(shelf):
    shelf.clearCache()
    return [name for name, _ in buttons(shelf)]


def main():
    fixture = sys.argv[1]
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
               QT_ACCESSIBILITY="1")
    process = subprocess.Popen([fixture], env=env)
    try:
        shelf = wait_for("the Shelf group", lambda: shelf_of(os.path.basename(fixture)))
        assert shelf.getRole() in (pyatspi.ROLE_PANEL, pyatspi.ROLE_GROUPING), shelf.getRoleName()
        found = buttons(shelf)
        assert found == [(n, pyatspi.ROLE_PUSH_BUTTON) for n in ("Garden", "Kyoto", "Vaveduze")], found
        garden = shelf.getChildAtIndex(0)
        assert garden.description == HELP, garden.description
        action = garden.queryAction()
        offered = [action.getName(i) for i in range(action.nActions)]
        assert "Move Right" in offered and "Move Left" not in offered, offered
        assert action.doAction(offered.index("Move Right"))
        wait_for("the new order", lambda: names(shelf) == ["Kyoto", "Garden", "Vaveduze"], 10)
        print("Shelf:", names(shelf))
    finally:
        process.terminate()
        process.wait(10)


if __name__ == "__main__":
    main()
