#!/usr/bin/python3
"""Prints, as JSON, the controls a screen reader finds showing in one process's windows:
[{"role": ..., "name": ...}], read from the AT-SPI tree on the session's accessibility bus.

    atspi_names.py <process id>
"""
import json
import sys
import time

import pyatspi

# The roles a user acts on; their names are what a screen reader says.
CONTROLS = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_LINK, pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_PAGE_TAB,
    pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_SLIDER,
    pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_COMBO_BOX,
}


def application(pid):
    # The app registers with the accessibility bus shortly after its window shows.
    for _ in range(100):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == pid:
                return app
        time.sleep(0.1)
    return None


def controls(node, found):
    for child in node:
        if child is None:
            continue
        states = child.getState()
        if not states.contains(pyatspi.STATE_SHOWING):
            continue
        if child.getRole() in CONTROLS:
            found.append({"role": child.getRoleName(), "name": child.name or ""})
        controls(child, found)
    return found


def main():
    app = application(int(sys.argv[1]))
    if app is None:
        print(json.dumps({"error": "the app is not on the accessibility bus"}))
        return 1
    print(json.dumps({"controls": controls(app, [])}, ensure_ascii=False))
    return 0


if __name__ == "__main__":
    sys.exit(main())
