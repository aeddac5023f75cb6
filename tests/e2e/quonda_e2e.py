"""Drives the real program as a user would: over the accessibility bus (AT-SPI, as a screen
reader does) and with xdotool for clicks and keys.

Run under tests/e2e/run_python.sh, which provides a private display, a session bus and the XDG
folders. Facts of Qt 6.4 that this leans on: one process attaches to one accessibility bus;
lists offer no AT-SPI selection, so a row is clicked at its extents; "Press" on a menu item that
opens a modal dialog blocks until the dialog closes, so a menu is opened with its "ShowMenu"
action and its item clicked; message boxes have the role "alert".

Beside those: the program's own windows driven as its user drives them (lists, buttons, the item
editor, the File menu), a Workspace of its own for each run, and a Board on one task file.
"""

import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

import pyatspi

import quonda_files as files
import settings_table

TIMEOUT = 20.0


class E2EError(AssertionError):
    pass


def wait_for(probe, what, timeout=TIMEOUT, interval=0.05):
    """Calls probe until it returns something true, and returns that; fails after timeout.
    what names it in the failure: a text, or a function that makes one then, for a message that
    shows the state at the end (made earlier, it would read windows while they change)."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            value = probe()
        except Exception:  # an accessible may vanish while it is looked at
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            if callable(what):
                try:
                    what = what()
                except Exception as error:  # the window may be changing still
                    what = f"({error})"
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


def is_checked(acc):
    return states(acc).contains(pyatspi.STATE_CHECKED)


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


def pointer():
    """Where the pointer is on the screen: x, y."""
    found = subprocess.run(["xdotool", "getmouselocation", "--shell"], check=True,
                           capture_output=True, text=True).stdout
    fields = dict(line.split("=", 1) for line in found.splitlines() if "=" in line)
    return int(fields["X"]), int(fields["Y"])


def click(acc, button=1):
    """Clicks the middle of acc on the screen."""
    x, y, w, h = extents(acc)
    if w <= 0 or h <= 0:
        raise E2EError(f"{name_of(acc)!r} has no extents to click")
    spot = (x + w // 2, y + h // 2)
    # --sync waits for the pointer to move: 15 s in vain where it is already.
    if pointer() == spot:
        xdotool("click", button)
    else:
        xdotool("mousemove", "--sync", *spot, "click", button)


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

    def main_window(self, timeout=TIMEOUT):
        """The showing frame, whatever its caption."""
        return wait_for(lambda: next((w for w in _children(self.app()) if w is not None
                                      and role_name(w) == "frame" and is_showing(w)), None),
                        "the main window", timeout)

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


# The program's own windows, as its user drives them.

def lists(window):
    """The to-do list and the did list."""
    return (find(window, role="list", name="未完了リスト"),
            find(window, role="list", name="完了リスト"))


def button(window, text):
    return find(window, role="push button", name=text)


def alert_text(alert):
    """What a message box says: its labels, joined."""
    return " ".join(name_of(label) for label in find_all(alert, role="label"))


def set_text(field, text):
    """Puts text into a field through the accessibility bus, as an on-screen keyboard does.
    xdotool types only what the keyboard map holds: a character it maps in for the moment races
    the program's reading of the map."""
    field.queryEditableText().setTextContents(text)
    wait_for(lambda: text_of(field) == text, f"the text {text!r}")


def confirm_editor(program, window, text, typed=False):
    """追加, the text put into the item editor (typed on the keyboard where typed, which only
    plain ASCII survives), OK; returns once the editor has gone."""
    click(button(window, "追加"))
    editor = program.window("Text Editor")
    field = find(editor, role="text",
                 predicate=lambda acc: states(acc).contains(pyatspi.STATE_FOCUSED))
    if typed:
        type_text(text)
        wait_for(lambda: text_of(field) == text, f"{text!r} typed into the editor")
    else:
        set_text(field, text)
    click(button(editor, "OK"))
    # Gone from the screen; a message box that follows at once may keep it listed a while.
    wait_for(lambda: not is_showing(editor), "the editor to close")


def finish_task(window, text):
    """Selects the to-do row that ends with text, presses 終了 and waits for the did list."""
    todo, done = lists(window)
    click(find(todo, predicate=lambda acc: name_of(acc).endswith(text)))
    finish = button(window, "終了")
    wait_for(lambda: is_enabled(finish), "終了 to be enabled")
    click(finish)
    wait_for(lambda: any(row.endswith(text) for row in rows(done)), f"{text!r} in the did list")


def choose_from_file_menu(program, item):
    click(program.menu_item(program.menu("ファイル(F)"), item))


def exit_through_file_menu(program):
    choose_from_file_menu(program, "アプリケーションの終了(X)")


# WM_DELETE_WINDOW through Xlib: no window manager runs on the private display.

class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("client", _ClientMessage), ("pad", ctypes.c_long * 24)]


def close_window(window):
    """Asks the X window to close, as a window manager's close box does."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_Event)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        raise E2EError("cannot open the display")
    try:
        event = _Event()
        event.client.type = 33  # ClientMessage
        event.client.window = window
        event.client.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.client.format = 32
        event.client.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.client.data[1] = 0  # CurrentTime
        if not x11.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
            raise E2EError("the close request was not sent")
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)


def x_window_of(program, caption):
    """The X window id of the program's visible window with that caption."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.pid)],
                           capture_output=True, text=True)
    ids = found.stdout.split()
    if len(ids) > 1:
        ids = [i for i in ids if subprocess.run(
            ["xdotool", "getwindowname", i], capture_output=True,
            text=True).stdout.rstrip("\n") == caption]
    if len(ids) != 1:
        raise E2EError(f"the window {caption!r} of process {program.pid} is not one: {ids}")
    return int(ids[0])


def screen_size():
    """The width and height of the display's screen."""
    found = subprocess.run(["xdpyinfo"], capture_output=True, text=True, check=True).stdout
    size = next(line for line in found.splitlines() if "dimensions:" in line).split()[1]
    width, height = size.split("x")
    return int(width), int(height)


def frame_of(window):
    """The rectangle of the window manager's frame around an X window: x, y, width, height;
    None while the window is not framed yet."""
    extents = subprocess.run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"],
                             capture_output=True, text=True).stdout
    if "=" not in extents:
        return None
    left, right, top, bottom = (int(v) for v in extents.split("=")[1].split(","))
    info = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True,
                          check=True).stdout
    fields = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
    x, y = (int(fields[f"Absolute upper-left {axis}"]) for axis in ("X", "Y"))
    width, height = int(fields["Width"]), int(fields["Height"])
    return x - left, y - top, width + left + right, height + top + bottom


def is_viewable(window):
    """Whether the X window is on the screen: mapped, and its window manager's frame too."""
    found = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True)
    return "Map State: IsViewable" in found.stdout


class WindowManager:
    """openbox on the display while the `with` lasts, waited for until it manages windows."""

    def __enter__(self):
        if shutil.which("openbox") is None:
            raise E2EError("openbox is not installed (scripts/install-deps.sh)")
        self.process = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        wait_for(lambda: "window id #" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True,
            text=True).stdout, "the window manager to run")
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait()


class Workspace:
    """A run of the program with folders of its own: settings, data, and one for task files that
    is also the program's working folder. The programs it started are ended and the folders
    removed when the `with` ends."""

    def __init__(self, binary):
        self.binary = binary
        self.root = tempfile.mkdtemp(prefix="quonda-e2e-")
        self.config = os.path.join(self.root, "config")
        self.data = os.path.join(self.root, "data")
        self.files = os.path.join(self.root, "files")
        # The system's folders too, empty: what the machine has installed (this very program
        # from its package, say) must not answer for what the program writes for its user.
        self.system_config = os.path.join(self.root, "system-config")
        self.system_data = os.path.join(self.root, "system-data")
        for folder in (self.config, self.data, self.files, self.system_config, self.system_data):
            os.makedirs(folder)
        self.settings_path = settings_table.settings_path(self.config)
        self.programs = []

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        for program in self.programs:
            program.kill()
        shutil.rmtree(self.root, ignore_errors=True)

    def env(self):
        env = os.environ.copy()
        env["XDG_CONFIG_HOME"] = self.config
        env["XDG_DATA_HOME"] = self.data
        env["XDG_CONFIG_DIRS"] = self.system_config
        env["XDG_DATA_DIRS"] = self.system_data
        return env

    def start(self, *args, wrapper=()):
        """The program with args; wrapper, if given, runs it (a shell that lowers a limit)."""
        command = [*wrapper, self.binary, *args]
        program = Program(command[0], *command[1:], env=self.env(), cwd=self.files)
        self.programs.append(program)
        return program

    def file(self, name, contents=None):
        """The path of a file in the files folder, written with contents (bytes) if given."""
        path = os.path.join(self.files, name)
        if contents is not None:
            with open(path, "wb") as f:
                f.write(contents)
        return path

    def settings(self):
        """The stored settings: {(section, name): text}."""
        return files.read_settings(self.settings_path)

    def store(self, settings):
        """Stores {(section, name): value} over what the settings file holds."""
        files.write_settings(self.settings_path, {**self.settings(), **settings})


class Board(Workspace):
    """A workspace with one task file that the stored last path names, the program started with
    no arguments, and its board found by its lists. Use with `with`."""

    def __init__(self, binary, tasks, settings=None):
        super().__init__(binary)
        self.data_path = self.file("タスク.qndlst", files.task_file_bytes(tasks))
        self.store({settings_table.LAST_FILE: self.data_path, **(settings or {})})
        self.program = None

    def __enter__(self):
        return self._open()

    def _open(self):
        self.program = self.start()
        self.frame = self.program.main_window()
        self.todo, self.did = lists(self.frame)
        return self

    def restart(self):
        return self._open()

    def button(self, text):
        return button(self.frame, text)

    def control(self, role, name):
        return find(self.frame, role=role, name=name)

    def rows(self):
        return rows(self.todo), rows(self.did)

    def wait_rows(self, todo, did):
        wait_for(lambda: self.rows() == (todo, did),
                 f"the rows {todo} / {did}; the lists show {self.rows()}")

    def click_row(self, list_acc, text):
        click(find(list_acc, name=text,
                   predicate=lambda a: role_name(a) in ("list item", "table cell")))

    def close(self):
        """Closes the main window as a window manager's close box does, and waits for the
        program to end."""
        close_window(x_window_of(self.program, name_of(self.frame)))
        return self.program.wait_exit()


def run_tests(*tests, wanted=()):
    """Runs each test function, or those of them named in wanted, reports and exits with 1 when
    any failed. A wanted name that no test has fails too: a test registered under a name that
    has gone would otherwise pass by running nothing."""
    names = [test.__name__ for test in tests]
    unknown = [name for name in wanted if name not in names]
    failed = len(unknown)
    for name in unknown:
        print(f"FAIL {name}: no such test")
    for test in tests:
        if wanted and test.__name__ not in wanted:
            continue
        try:
            test()
            print(f"ok   {test.__name__}")
        except Exception:
            failed += 1
            print(f"FAIL {test.__name__}")
            traceback.print_exc()
    sys.exit(1 if failed else 0)
