#!/usr/bin/python3
"""Walks the window's accessible tree over AT-SPI, as a screen reader hears it,
and fails on an input control without a name, a list named by its value, or
a second frame. Usage: walk.py APP-NAME [PID] (the session's bus and display
set); with the window's PID it gives up as soon as that process has ended."""
import sys
import time

import pyatspi

INPUT_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY,
    pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_PAGE_TAB,
    pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_SLIDER, pyatspi.ROLE_PROGRESS_BAR,
    pyatspi.ROLE_STATUS_BAR,
}


def running(pid):
    """Whether the process runs: not gone, and not ended and waiting to be reaped."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] not in ("Z", "X")
    except (FileNotFoundError, ProcessLookupError):
        return False


def find_app(name, pid=None, limit_s=60):
    """The application, or why there is none."""
    end = time.monotonic() + limit_s
    while time.monotonic() < end:
        if pid is not None and not running(pid):
            return None, f"the window's process {pid} ended before it showed"
        for app in pyatspi.Registry.getDesktop(0):
            try:
                # A window of an earlier run may linger on the bus under the same name.
                if app is not None and app.name == name and app.childCount > 0 and (pid is None or app.get_process_id() == pid):
                    return app, None
            except Exception:  # one that left while the list was read
                continue
        time.sleep(0.1)
    return None, f"no application {name!r} on the accessibility bus"


def text_of(node):
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return None


def shown_values(combo):
    """What a list shows: its items and the text in its field."""
    values = set()
    for child in combo:
        if child is None:
            continue
        if child.getRole() == pyatspi.ROLE_LIST:
            values.update(item.name for item in child if item is not None)
        text = text_of(child)
        if text:
            values.add(text)
    return values


def walk(node, path, seen):
    role = node.getRole()
    name = node.name or ""
    where = f"{path}/{node.getRoleName()}"
    showing = node.getState().contains(pyatspi.STATE_SHOWING)
    values = shown_values(node) if role == pyatspi.ROLE_COMBO_BOX else set()
    seen.append((where, role, name, showing, values))
    for child in node:
        if child is not None:
            walk(child, f"{where}[{name}]", seen)


def main():
    pid = int(sys.argv[2]) if len(sys.argv) > 2 else None
    app, missing = find_app(sys.argv[1], pid)
    if app is None:
        print(f"walk.py: {missing}", file=sys.stderr)
        return 1
    seen = []
    for window in app:
        walk(window, "", seen)
    faults = []
    frames = [w for w, role, *_ in seen if role == pyatspi.ROLE_FRAME]
    if len(frames) != 1:
        faults.append(f"{len(frames)} frames, one expected: {frames}")
    for where, role, name, showing, values in seen:
        if role in INPUT_ROLES and showing and not name.strip():
            faults.append(f"no name: {where}")
        # A list is named for what it is, not for the item it shows.
        if name in values:
            faults.append(f"a list named by its value {name!r}: {where}")
    for where, role, name, showing, _ in seen:
        print(f"{'  ' if showing else '- '}{where}: {name!r}")
    for fault in faults:
        print(f"FAULT {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
