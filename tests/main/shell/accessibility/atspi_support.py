"""What the AT-SPI tests share: waiting for the accessibility tree and finding in it."""
import sys
import time

import pyatspi


def wait_for(what, find, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = find()
        if found:
            return found
        time.sleep(0.05)
    sys.exit(f"timed out waiting for {what}")


def find_in(app_name, matches, accept=lambda found: True):
    """The first element of the application named `app_name` that `matches`, once `accept`ed."""
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None or app.name != app_name:
            continue
        found = pyatspi.findDescendant(app, lambda a: a is not None and matches(a))
        if found is not None and accept(found):
            return found
    return None
