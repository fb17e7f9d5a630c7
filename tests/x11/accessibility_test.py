#!/usr/bin/python3
"""What a screen reader finds of the program through AT-SPI: both windows
as windows with their titles, the picture as an image with a name and a
description, every level between the window and the picture named, and the
buttons with their names and an action to press them. After a Draw, a
click on the picture opens the story window, whose story is text a screen
reader reads, whose two views are images with a name and a description,
and whose X, Y and Zoom fields and Replay and Exact values buttons are
there to be reached.

Usage: accessibility_test.py PROGRAM (on an X display, in a D-Bus session)."""

import os
import subprocess
import sys
import time

import pyatspi

WINDOWS = {"Shade Casted on Background", "Control Panel"}
WINDOW_ROLES = {"frame", "window", "dialog"}
# AT-SPI 2.46 calls a push button "push button", later versions "button".
BUTTON_ROLES = {"push button", "button"}


def descendants(accessible, depth=0):
    yield accessible
    if depth < 6:
        for index in range(accessible.childCount):
            child = accessible.getChildAtIndex(index)
            if child is not None:
                yield from descendants(child, depth + 1)


def find_program(pid, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        for application in pyatspi.Registry.getDesktop(0):
            try:
                if application is not None and application.get_process_id() == pid:
                    names = {window.name for window in application}
                    if WINDOWS <= names:
                        return application
            except Exception:
                pass  # an application that went away while asked
        time.sleep(0.1)
    return None


def press(everything, caption):
    for accessible in everything:
        if accessible.getRoleName() in BUTTON_ROLES and accessible.name == caption:
            accessible.queryAction().doAction(0)
            return True
    return False


def story_text(window):
    """The story window's text a screen reader reads, but the fields'."""
    texts = [a for a in descendants(window)
             if "Text" in pyatspi.utils.listInterfaces(a) and a.getRoleName() != "spin button"]
    return [a.queryText().getText(0, -1) for a in texts]


def story_window(application, everything, images):
    """Draw, a click on a pixel of the picture, and what the story window
    shows a screen reader."""
    if not images or not press(everything, "Draw"):
        return ["no picture or no Draw button to ask the story of"]
    extents = images[0].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    title = "Pixel (496, 221)"
    # The click is answered once the Draw has ended; one that came before
    # it is told there was no Draw yet, and clicked again.
    end = time.monotonic() + 30
    story, told = None, []
    while time.monotonic() < end:
        pyatspi.Registry.generateMouseEvent(extents.x + 496, extents.y + 221, "b1c")
        wait_until = time.monotonic() + 2
        while time.monotonic() < wait_until:
            story = next((w for w in application if w.name == title), None)
            told = story_text(story) if story is not None else []
            if any("in the last Draw" in t for t in told):
                break
            time.sleep(0.05)
        if any("in the last Draw" in t for t in told):
            break
    if story is None:
        return [f"no window {title!r} after a click on the picture"]
    failures = []
    if "shadow" not in images[0].description:
        failures.append(f"after a Draw the picture is described as {images[0].description!r}")
    if not any(t.startswith("Pixel (496, 221) in the last Draw") and "ends as" in t for t in told):
        failures.append(f"the story is not text a screen reader reads: {told!r}")
    inside = list(descendants(story))
    views = sorted((a.name, bool(a.description)) for a in inside if a.getRoleName() == "image")
    if views != [("Magnified pixels", True), ("Pixel and shadow", True)]:
        failures.append(f"the two views are not images with a name and a description: {views}")
    fields = sorted(a.name for a in inside if a.getRoleName() == "spin button")
    if fields != ["X", "Y", "Zoom"]:
        failures.append(f"the fields X, Y and Zoom are not there: {fields}")
    for caption in ("Replay the Draw", "Exact values"):
        if not any(a.getRoleName() in BUTTON_ROLES and a.name == caption for a in inside):
            failures.append(f"no button {caption!r} in the story window")
    return failures


def main():
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    program = subprocess.Popen([sys.argv[1]], env=environment)
    failures = []
    try:
        application = find_program(program.pid, 30)
        if application is None:
            print("the program's windows never reached AT-SPI", file=sys.stderr)
            return 1
        for window in application:
            if window.name in WINDOWS and window.getRoleName() not in WINDOW_ROLES:
                failures.append(f"window {window.name!r} has the role {window.getRoleName()!r}")
        everything = list(descendants(application))
        images = [a for a in everything if a.getRoleName() == "image"]
        if len(images) != 1 or not images[0].name or not images[0].description:
            failures.append("the picture is not one image with a name and a description: "
                            + repr([(a.name, a.description) for a in images]))
        elif not images[0].description.startswith("White") or "press Enter" not in images[0].description:
            failures.append(f"the white picture is described as {images[0].description!r}")
        for caption in ("Draw", "Exit", "Font"):
            buttons = [a for a in everything if a.getRoleName() in BUTTON_ROLES and a.name == caption]
            if len(buttons) != 1:
                failures.append(f"no single button named {caption!r}")
                continue
            action = buttons[0].queryAction()
            names = {action.getName(index).lower() for index in range(action.nActions)}
            if not names & {"press", "click"}:
                failures.append(f"button {caption!r} has no action to press it: {sorted(names)}")
        drawing = [w for w in application if w.name == "Shade Casted on Background"]
        if drawing:
            unnamed = [a.getRoleName() for a in descendants(drawing[0]) if a is not drawing[0] and not a.name]
            if unnamed:
                failures.append(f"unnamed levels in the drawing window: {unnamed}")
        failures += story_window(application, everything, images)
    finally:
        program.kill()
        program.wait()
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
