#!/usr/bin/python3
"""What a screen reader finds of the program through AT-SPI: both windows
as windows with their titles, the picture as an image with a name and a
description, and the buttons with their names and an action to press them.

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
        for caption in ("Draw", "Exit", "Font"):
            buttons = [a for a in everything if a.getRoleName() in BUTTON_ROLES and a.name == caption]
            if len(buttons) != 1:
                failures.append(f"no single button named {caption!r}")
                continue
            action = buttons[0].queryAction()
            names = {action.getName(index).lower() for index in range(action.nActions)}
            if not names & {"press", "click"}:
                failures.append(f"button {caption!r} has no action to press it: {sorted(names)}")
    finally:
        program.kill()
        program.wait()
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
