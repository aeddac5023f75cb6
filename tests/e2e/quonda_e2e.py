"""Drives the real program as a user would: over the accessibility bus (AT-SPI, as a screen
reader does) and with xdotool for clicks and keys.

Run under tests/e2e/run_python.sh, which provides a private display, a session bus and the XDG
folders. Facts of Qt 6.4 that this leans on: one process attaches to one accessibility bus;
lists offer no AT-SPI selection, so a row is clicked at its extents; "Press" on a menu item that
opens a modal dialog blocks until the dialog closes, so a menu is opened with its "ShowMenu"
action and its item clicked; message boxes have the role "alert".
"""

import os
import subprocess
import time

import pyatspi

TIMEOUT = 20.0


class E2EError(AssertionError):
    pass


def wait_for(probe, what, timeout=TIMEOUT, interval=0.05):
    """Calls probe until it returns something true, and returns that; fails after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            value = probe()
        except Exception:  # an accessible may vanish while it is looked at
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            raise E2EError(f"timed out waiting for {what}")
        time.sleep(interval)


def _children(acc):
    try:
        return [acc.getChildAtIndex(i) for i in range(acc.childCount)]
    except Exception:
        return []


def role_name(acc):
    return acc.getRoleName()


def name_of(acc):
    """The accessible name; a menu item's shortcut (after a tab) left out."""
    return (acc.name or "").split("\t")[0]


def find_all(root, role=None, name=None, predicate=None, limit=None):
    """Descendants of root (breadth first) with the role name ("push button", "frame"...), the
    name (compared as name_of gives it) and for which predicate holds."""
    found = []
    queue = list(_children(root))
    while queue:
        acc = queue.pop(0)
        if acc is None:
            continue
        try:
            matches = ((role is None or role_name(acc) == role)
                       and (name is None or name_of(acc) == name)
                       and (predicate is None or predicate(acc)))
        except Exception:
            continue
        if matches:
            found.append(acc)
            if limit is not None and len(found) >= limit:
                break
        queue.extend(_children(acc))
    return found


def find(root, role=None, name=None, predicate=None, timeout=TIMEOUT):
    """The first matching descendant, waited for."""
    what = f"{role or 'anything'} named {name!r}" if name is not None else (role or "anything")
    return wait_for(lambda: (find_all(root, role, name, predicate, limit=1) or [None])[0],
                    what, timeout)


def states(acc):
    return acc.getState()


def is_enabled(acc):
    s = states(acc)
    return s.contains(pyatspi.STATE_ENABLED) and s.contains(pyatspi.STATE_SENSITIVE)


def is_showing(acc):
    return states(acc).contains(pyatspi.STATE_SHOWING)


def actions(acc):
    action = acc.queryAction()
    return [action.getName(i) for i in range(action.nActions)]


def do_action(acc, *names):
    """Runs the first of the named actions that acc offers (names compared without case)."""
    action = acc.queryAction()
    offered = [action.getName(i) for i in range(action.nActions)]
    for wanted in names:
        for i, offered_name in enumerate(offered):
            if offered_name.lower() == wanted.lower():
                action.doAction(i)
                return
    raise E2EError(f"{name_of(acc)!r} offers {offered}, none of {names}")


def press(acc):
    """Presses a button. Not for a menu item that opens a modal dialog: use click."""
    do_action(acc, "Press", "press", "click")


def text_of(acc):
    try:
        text = acc.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return acc.name or ""


def rows(list_acc):
    """The texts of a list's rows, in order."""
    return [name_of(child) for child in _children(list_acc)
            if role_name(child) in ("list item", "table cell")]


def extents(acc):
    """x, y, width, height on the screen."""
    box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True)


def click(acc, button=1):
    """Clicks the middle of acc on the screen."""
    x, y, w, h = extents(acc)
    if w <= 0 or h <= 0:
        raise E2EError(f"{name_of(acc)!r} has no extents to click")
    xdotool("mousemove", "--sync", x + w // 2, y + h // 2, "click", button)


def key(*keys):
    """Presses keys in the focused window, e.g. key("ctrl+n")."""
    xdotool("key", "--clearmodifiers", *keys)


def type_text(text):
    xdotool("type", "--delay", 20, text)


class Program:
    """The real program, started in its own process; the accessible application found by its
    process id."""

    def __init__(self, binary, *args, env=None, cwd=None):
        self.process = subprocess.Popen([binary, *args], env=env or os.environ.copy(), cwd=cwd)
        self._app = None

    @property
    def pid(self):
        return self.process.pid

    def app(self, timeout=TIMEOUT):
        if self._app is None:
            desktop = pyatspi.Registry.getDesktop(0)

            def probe():
                for app in _children(desktop):
                    if app is not None and app.get_process_id() == self.pid:
                        return app
                return None

            self._app = wait_for(probe, f"the accessible application of process {self.pid}",
                                 timeout)
        return self._app

    def window(self, caption, timeout=TIMEOUT):
        """The top-level window with that caption (main window, dialog, message box)."""
        return wait_for(lambda: next((w for w in _children(self.app())
                                      if w is not None and name_of(w) == caption), None),
                        f"a window captioned {caption!r}", timeout)

    def windows(self):
        return [(role_name(w), name_of(w)) for w in _children(self.app()) if w is not None]

    def wait_alert(self, timeout=TIMEOUT):
        """A message box, waited for."""
        return find(self.app(), role="alert", timeout=timeout)

    def menu(self, title, timeout=TIMEOUT):
        """Opens the menu bar's menu titled title, as the bar shows it ("ファイル(F)"), and
        returns its popup once it shows."""
        bar = find(self.app(), role="menu bar", timeout=timeout)
        item = find(bar, role="menu item", name=title, timeout=timeout)
        do_action(item, "ShowMenu")
        popup = find(item, role="popup menu", timeout=timeout)
        wait_for(lambda: is_showing(popup), f"menu {title!r} to open", timeout)
        return popup

    def menu_item(self, menu, text, timeout=TIMEOUT):
        """The item of an open menu with that text (the shortcut after a tab left out)."""
        return find(menu, role="menu item", name=text, timeout=timeout)

    def wait_exit(self, timeout=TIMEOUT):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise E2EError(f"process {self.pid} is still running after {timeout} s")

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def run_tests(*tests):
    """Runs each test function in turn, reports and exits with 1 when any failed."""
    import sys
    import traceback
    failed = 0
    for test in tests:
        try:
            test()
            print(f"ok   {test.__name__}")
        except Exception:
            failed += 1
            print(f"FAIL {test.__name__}")
            traceback.print_exc()
    sys.exit(1 if failed else 0)
