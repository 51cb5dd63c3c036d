#!/usr/bin/python3
"""What a screen reader gets from the real browser over a real AT-SPI bus.

Run inside an X server without a window manager and a D-Bus session whose accessibility bus is up
(atspi-test.sh does that). Listens first, so that the browser knows from its start that someone
listens; then starts the browser on the sample collection in Russian, drives it with keys and a
click as a blind user would, and checks that each step is heard: the new item after a move, the
list renamed after the section and tab with a new item focused after every switch (twice in a
row), a notice where Space has no picture to show, the viewer named after its item with the focus
on its picture, the focus back in the list after Escape, and the keys listed with the actions.
Prints what was heard, step by step (the transcript), and exits 0 when all of it holds.

    atspi-reader.py BROWSER COLLECTION PROGRAM_NAME

PROGRAM_NAME is the name the bus is to know the browser by (identity::ProgramName, from CMake).
"""

import os
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

# The sample collection (tools/make-sample-collection): category 1 in its order, and the menu.
FIRST_ITEMS = ["Автогонки", "Акулы"]
ITEM_COUNT = 520
JAVA_TABS = ["Java игры", "Java приложения", "Темы", "Темы с описанием"]
MIDI_TABS = ["Классика", "Народные", "Программы для мелодий", "Вся полифония"]
# The Russian translation's words (translations/catalogue-browser_ru.ts): the display name, and what
# Space says where there is no full-size picture.
WINDOW_TITLE = "Обозреватель каталога"
NO_FULL_PICTURE = "Нет полноразмерного изображения"

heard = []  # (kind, role, name, path) of every event, as it came


def fail(message):
    print("FAIL:", message, flush=True)
    sys.exit(1)


def pump(seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while GLib.MainContext.default().iteration(False):
            pass
        time.sleep(0.02)


def wait_for(what, probe, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = probe()
        if found:
            return found
        # Lets pyatspi take in what the bus says meanwhile.
        pump(0.1)
    fail("no " + what)


def role_name(accessible):
    try:
        return accessible.getRoleName()
    except Exception:  # an object gone since its event was sent
        return "?"


def on_event(event):
    source = event.source
    kind = event.type
    if kind.startswith("object:state-changed:"):
        if event.detail1 != 1 and not kind.endswith(("checked", "selected")):
            return
        kind = kind[len("object:state-changed:"):] + ("" if event.detail1 else " off")
    elif kind == "object:property-change:accessible-name":
        kind = "name"
    try:
        name = source.name
        path = source.path
    except Exception:
        name, path = "?", "?"
    heard.append((kind, role_name(source), name, path))


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == name:
            return app
    return None


def find(node, role, name=None):
    if node.getRole() == role and (name is None or node.name == name):
        return node
    for child in node:
        if child is not None and child.getRole() != pyatspi.ROLE_LIST_ITEM:
            found = find(child, role, name)
            if found is not None:
                return found
    return None


def key(keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers", keys], check=True)


def click(accessible):
    extents = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(extents.x + 4), str(extents.y + extents.height // 2),
                    "click", "1"], check=True)


def step(title, act, until, seconds=10):
    """Does `act`, waits until `until(events)` holds for the events heard since, prints them."""
    heard.clear()
    act()
    wait_for(title + ": what was to be heard", lambda: until(heard), seconds)
    pump(0.3)  # what comes right after belongs to the step too
    print("\n" + title, flush=True)
    show(heard)
    return list(heard)


def show(events):
    for kind, role, name, _ in events:
        if role == "filler" or (kind == "showing" and role == "scroll bar"):
            continue  # the frames of the layout, which a screen reader passes over
        shown = name if len(name) <= 90 else name[:87] + "..."
        print("  %-12s %-14s %s" % (kind, role, shown), flush=True)


def focused(events, role):
    return [e for e in events if e[0] == "focused" and e[1] == role]


def switch_heard(list_name):
    """After a switch: the list renamed `list_name` and the new place said as a notification
    (what a screen reader speaks of it), then a list item focused."""
    def holds(events):
        renamed = [i for i, e in enumerate(events)
                   if e[0] == "name" and e[1] == "list" and e[2] == list_name]
        said = [i for i, e in enumerate(events)
                if e[0] == "showing" and e[1] == "notification" and e[2] == list_name]
        items = [i for i, e in enumerate(events) if e[0] == "focused" and e[1] == "list item"]
        return renamed and said and items and items[-1] > max(renamed[0], said[0])
    return holds


def main():
    browser, collection, program_name = sys.argv[1:4]

    for kind in ("object:state-changed:focused", "object:state-changed:showing",
                 "object:state-changed:checked", "object:state-changed:selected",
                 "object:property-change:accessible-name"):
        pyatspi.Registry.registerEventListener(on_event, kind)

    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               XDG_CONFIG_HOME=tempfile.mkdtemp(), LANG="ru_RU.UTF-8", LANGUAGE="ru",
               LC_ALL="")
    process = subprocess.Popen([browser], cwd=collection, env=env)
    try:
        app = wait_for("application " + program_name, lambda: application(program_name))
        frame = wait_for("window", lambda: next(
            (w for w in app if w is not None and w.getRole() == pyatspi.ROLE_FRAME), None))
        if frame.name != WINDOW_TITLE:
            fail("the window is named %r" % frame.name)
        items = wait_for("list with its items", lambda: (
            lambda lst: lst if lst is not None and lst.childCount > 0 else None)(
                find(frame, pyatspi.ROLE_LIST)))
        names = [items.getChildAtIndex(i).name for i in range(len(FIRST_ITEMS))]
        print("start-up: %s frame; list %r with %d items, the first %r" % (
            frame.name, items.name, items.childCount, names), flush=True)
        if items.childCount != ITEM_COUNT or names != FIRST_ITEMS:
            fail("the list holds %d items, the first %r" % (items.childCount, names))
        if items.name != "Java — " + JAVA_TABS[0]:
            fail("the list is named %r" % items.name)
        first = items.getChildAtIndex(0).getState()
        if not (first.contains(pyatspi.STATE_SELECTED) and first.contains(pyatspi.STATE_FOCUSED)):
            fail("the first item is not selected and focused")

        # Every action lists its keys.
        bindings = {}
        for role, name in ((pyatspi.ROLE_PUSH_BUTTON, "Java"), (pyatspi.ROLE_PUSH_BUTTON, "MIDI"),
                           (pyatspi.ROLE_PUSH_BUTTON, "Свернуть"),
                           (pyatspi.ROLE_PUSH_BUTTON, "Закрыть"), (pyatspi.ROLE_LINK, None),
                           (pyatspi.ROLE_IMAGE, None), (pyatspi.ROLE_LABEL, None)):
            control = find(frame, role, name)
            if control is None:
                fail("no %s %s" % (pyatspi.Role(role), name))
            action = control.queryAction()
            for i in range(action.nActions):
                bindings["%s %s: %s" % (role_name(control), control.name[:20],
                                        action.getName(i))] = action.getKeyBinding(i)
        item_action = items.getChildAtIndex(0).queryAction()
        bindings["list item: " + item_action.getName(0)] = item_action.getKeyBinding(0)
        print("\nkeys of the actions", flush=True)
        for action, keys in bindings.items():
            print("  %-50s %s" % (action, keys), flush=True)
        expected = {"push button Java: Press": "Ctrl+1", "push button MIDI: Press": "Ctrl+2",
                    "push button Свернуть: Press": "Ctrl+M",
                    "push button Закрыть: Press": "Ctrl+Q;Alt+F4",
                    "list item: Open folder": "Return"}
        for action, keys in expected.items():
            if bindings.get(action) != keys:
                fail("%s has the keys %r, not %r" % (action, bindings.get(action), keys))
        if not any(a.startswith("link") and k == "Ctrl+L" for a, k in bindings.items()):
            fail("the link's press has no Ctrl+L")
        # Key names are in the user's language, as Qt writes them.
        if not any(a.startswith("image") and k in ("Space", "Пробел")
                   for a, k in bindings.items()):
            fail("the preview's press has no Space")
        if not any(a.startswith("label") and k == "Shift+PgDown" for a, k in bindings.items()):
            fail("the description's next page has no Shift+PgDown")

        step("Down", lambda: key("Down"),
             lambda events: any(e[2] == FIRST_ITEMS[1] for e in focused(events, "list item")))
        key("Up")
        pump(0.5)

        # Each switch twice in a row: the row stays 0 and, twice, the list's first item is one
        # never focused before.
        paths = set()
        # A section newly chosen is heard checked as its button.
        switches = [
            ("Ctrl+2", lambda: key("ctrl+2"), "MIDI — " + MIDI_TABS[0]),
            ("Ctrl+Tab", lambda: key("ctrl+Tab"), "MIDI — " + MIDI_TABS[1]),
            ("Ctrl+Tab", lambda: key("ctrl+Tab"), "MIDI — " + MIDI_TABS[2]),
            ("Ctrl+Shift+Tab", lambda: key("ctrl+shift+Tab"), "MIDI — " + MIDI_TABS[1]),
            ("Ctrl+Shift+Tab", lambda: key("ctrl+shift+Tab"), "MIDI — " + MIDI_TABS[0]),
            ("Ctrl+3", lambda: key("ctrl+3"), "Картинки — Программы"),
            ("Ctrl+3", lambda: key("ctrl+3"), "Картинки — Программы"),
            ("a click on the section Инструкции",
             lambda: click(find(frame, pyatspi.ROLE_PUSH_BUTTON, "Инструкции")),
             "Инструкции — Руководства"),
            ("a click on the section Инструкции",
             lambda: click(find(frame, pyatspi.ROLE_PUSH_BUTTON, "Инструкции")),
             "Инструкции — Руководства"),
            ("Ctrl+1", lambda: key("ctrl+1"), "Java — " + JAVA_TABS[0]),
        ]
        previous = None
        for title, act, list_name in switches:
            events = step(title, act, switch_heard(list_name))
            path = focused(events, "list item")[-1][3]
            if path in paths:
                fail("%s: the focus went to an item heard before" % title)
            paths.add(path)
            section = list_name.split(" — ")[0]
            if title != previous and title.startswith(("a click", "Ctrl+3", "Ctrl+2")) and not any(
                    e[0] == "checked" and e[1] == "push button" and e[2] == section
                    for e in events):
                fail("%s: the section's button was not heard checked" % title)
            previous = title

        # Space on each item in turn until one without a full-size picture and one with it have
        # been met: the first says so, the second opens the viewer.
        said = viewed = False
        for _ in range(12):
            heard.clear()
            key("space")
            wait_for("an answer to Space", lambda: any(
                (e[0] == "showing" and e[1] == "notification") or
                (e[0] == "focused" and e[1] == "image") for e in heard), 10)
            pump(0.3)
            notices = [e for e in heard if e[0] == "showing" and e[1] == "notification"]
            if notices and not said:
                said = True
                print("\nSpace without a full-size picture", flush=True)
                show(heard)
                if notices[0][2] != NO_FULL_PICTURE:
                    fail("Space without a picture says %r" % notices[0][2])
            pictures = focused(heard, "image")
            if pictures and not viewed:
                current = next(e[2] for e in heard if e[1] == "image")
                print("\nSpace with a full-size picture", flush=True)
                show(heard)
                dialog = wait_for("viewer", lambda: next(
                    (w for w in app if w is not None and w.getRole() == pyatspi.ROLE_DIALOG),
                    None))
                print("  the viewer window: %s %r" % (role_name(dialog), dialog.name), flush=True)
                if dialog.name != "Screenshot — " + current:
                    fail("the viewer is named %r, its picture %r" % (dialog.name, current))
                events = step("Escape", lambda: key("Escape"),
                              lambda events: focused(events, "list item"))
                if focused(events, "list item")[-1][2] != current:
                    fail("after Escape the focus is on %r" % focused(events, "list item")[-1][2])
                viewed = True
            if said and viewed:
                break
            key("Down")
            pump(0.5)
        if not (said and viewed):
            fail("Space met no item %s" % ("with a picture" if said else "without a picture"))
    finally:
        process.terminate()
        process.wait(10)
    print("\nPASS", flush=True)


if __name__ == "__main__":
    main()
