#!/usr/bin/python3
"""What a screen reader gets from the real browser over a real AT-SPI bus.

Run inside an X server and a D-Bus session whose accessibility bus is up (atspi-test.sh does
that). Listens first, so that the browser knows from its start that someone listens; then starts
the browser, reads its item list through the bus, presses Down and waits to hear the focus move
to the second item. Exits 0 when all of it holds.

    atspi-reader.py BROWSER COLLECTION PROGRAM_NAME WINDOW_TITLE

PROGRAM_NAME and WINDOW_TITLE are the names the bus is to know the browser and its window by
(identity::ProgramName and identity::DisplayName, from CMake).
"""

import os
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

FIRST_ITEMS = ["Автогонки", "Акулы"]  # category 1 of the sample collection, in its order
ITEM_COUNT = 520


def fail(message):
    print("FAIL:", message, flush=True)
    sys.exit(1)


def wait_for(what, probe, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = probe()
        if found:
            return found
        # Lets pyatspi take in what the bus says meanwhile.
        GLib.MainContext.default().iteration(False)
        time.sleep(0.1)
    fail("no " + what)


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == name:
            return app
    return None


def find(node, role):
    if node.getRole() == role:
        return node
    for child in node:
        if child is not None:
            found = find(child, role)
            if found is not None:
                return found
    return None


def main():
    browser, collection, program_name, window_title = sys.argv[1:5]
    heard = []

    def on_focus(event):
        if event.detail1 == 1 and event.source.getRole() == pyatspi.ROLE_LIST_ITEM:
            heard.append(event.source.name)

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")

    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               XDG_CONFIG_HOME=tempfile.mkdtemp())
    process = subprocess.Popen([browser], cwd=collection, env=env)
    try:
        app = wait_for("application " + program_name, lambda: application(program_name))
        frame = wait_for("window", lambda: next(
            (w for w in app if w is not None and w.getRole() == pyatspi.ROLE_FRAME), None))
        if frame.name != window_title:
            fail("the window is named %r" % frame.name)
        items = wait_for("list with its items", lambda: (
            lambda lst: lst if lst is not None and lst.childCount > 0 else None)(
                find(frame, pyatspi.ROLE_LIST)))
        names = [items.getChildAtIndex(i).name for i in range(len(FIRST_ITEMS))]
        print("list:", items.childCount, "items, the first", names, flush=True)
        if items.childCount != ITEM_COUNT or names != FIRST_ITEMS:
            fail("the list holds %d items, the first %r" % (items.childCount, names))
        first = items.getChildAtIndex(0).getState()
        if not (first.contains(pyatspi.STATE_SELECTED) and first.contains(pyatspi.STATE_FOCUSED)):
            fail("the first item is not selected and focused")

        heard.clear()
        subprocess.run(["xdotool", "key", "Down"], check=True)
        wait_for("focus event for " + FIRST_ITEMS[1], lambda: FIRST_ITEMS[1] in heard, 10)
        print("heard focus on:", heard, flush=True)
    finally:
        process.terminate()
        process.wait(10)
    print("PASS", flush=True)


if __name__ == "__main__":
    main()
