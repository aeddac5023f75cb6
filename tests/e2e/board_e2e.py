"""What the board's end-to-end tests share: a run of the real program with settings and a task
file of its own, the task file's bytes, the stored settings, the board's rows as the lists show
them, and closing the main window as a window manager would."""

import ctypes
import os
import shutil
import struct
import subprocess
import tempfile
import time

import quonda_e2e as e2e
import settings_table

OPEN, DONE, EXCLUDED = 0, 1, 2
TIME_MARK = b"\x0a\x00\x00\x80"

TEXT_ENCODING = "cp932"


class Task:
    """One record of a task file."""

    def __init__(self, text, time_value=0, show_time=0, mark=0, state=OPEN, done_time=0):
        self.text = text
        self.time = time_value
        self.show_time = show_time
        self.mark = mark
        self.state = state
        self.done_time = done_time

    def to_bytes(self):
        text = self.text.encode(TEXT_ENCODING)
        assert len(text) < 255, "long texts take another prefix"
        return (bytes([len(text)]) + text + TIME_MARK + struct.pack("<q", self.time)
                + struct.pack("<iii", self.show_time, self.mark, self.state)
                + TIME_MARK + struct.pack("<q", self.done_time))

    def __eq__(self, other):
        return vars(self) == vars(other)

    def __repr__(self):
        return f"Task({vars(self)})"


def task_file_bytes(tasks):
    return struct.pack("<i", len(tasks)) + b"".join(t.to_bytes() for t in tasks)


def read_task_file(path):
    """The records of a task file as the program writes it (short texts, 12-byte times)."""
    with open(path, "rb") as f:
        data = f.read()
    (count,), at = struct.unpack_from("<i", data), 4
    tasks = []

    def time_field():
        nonlocal at
        assert data[at:at + 4] == TIME_MARK, data[at:at + 4]
        (value,) = struct.unpack_from("<q", data, at + 4)
        at += 12
        return value

    for _ in range(count):
        n = data[at]
        assert n < 255, "long texts take another prefix"
        text = data[at + 1:at + 1 + n].decode(TEXT_ENCODING)
        at += 1 + n
        item_time = time_field()
        show_time, mark, state = struct.unpack_from("<iii", data, at)
        at += 12
        tasks.append(Task(text, item_time, show_time, mark, state, time_field()))
    assert at == len(data), f"{len(data) - at} bytes after the last record"
    return tasks


def local_epoch(year, month, day, hour=0, minute=0):
    """Seconds since the epoch of a local date and time (the zone of TZ)."""
    return int(time.mktime((year, month, day, hour, minute, 0, 0, 0, -1)))


def _fields(seconds):
    t = time.localtime(seconds)
    return t.tm_year % 100, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min


def todo_row(task):
    """The to-do row of a task while no filter is ticked."""
    yy, mm, dd, hh, mi = _fields(task.time)
    star = "★" if task.mark else "  "
    when = f"{hh:2d}:{mi:2d}" if task.show_time else "     "
    return f"{star}{yy:2d}/{mm:2d}/{dd:2d} {when}{task.text}"


def did_row(task):
    yy, mm, dd, _, _ = _fields(task.done_time)
    return f"{yy:2d}/{mm:2d}/{dd:2d} {task.text}"


# Settings: Qt's INI file under XDG_CONFIG_HOME.

def _ini_value(raw):
    raw = raw.strip()
    if len(raw) >= 2 and raw[0] == raw[-1] == '"':
        raw = raw[1:-1]
    out, i = [], 0
    while i < len(raw):
        c = raw[i]
        if c == "\\" and i + 1 < len(raw):
            nxt = raw[i + 1]
            if nxt == "x":
                j = i + 2
                while j < len(raw) and j < i + 6 and raw[j] in "0123456789abcdefABCDEF":
                    j += 1
                out.append(chr(int(raw[i + 2:j], 16)))
                i = j
                continue
            out.append({"n": "\n", "t": "\t", "r": "\r", "0": "\0"}.get(nxt, nxt))
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def read_settings(path):
    """{section: {name: text}} of a settings file."""
    sections, current = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("[") and line.endswith("]"):
                current = sections.setdefault(line[1:-1], {})
            elif "=" in line and current is not None:
                name, value = line.split("=", 1)
                current[name.strip()] = _ini_value(value)
    return sections


def write_settings(path, sections):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        for section, values in sections.items():
            f.write(f"[{section}]\n")
            for name, value in values.items():
                f.write(f"{name}={value}\n")
            f.write("\n")


class Board:
    """A private run of the program: its own settings and data folders, a task file that the
    stored last path names, and the board found by its lists. Use with `with`."""

    def __init__(self, program, tasks, settings=None):
        self.home = tempfile.mkdtemp(prefix="quonda-board-")
        self.config = os.path.join(self.home, "config")
        self.data_path = os.path.join(self.home, "タスク.qndlst")
        self.settings_path = settings_table.settings_path(self.config)
        with open(self.data_path, "wb") as f:
            f.write(task_file_bytes(tasks))
        section, key = settings_table.LAST_FILE
        stored = {section: {key: self.data_path}}
        for section, values in (settings or {}).items():
            stored.setdefault(section, {}).update(values)
        write_settings(self.settings_path, stored)
        self.binary = program
        self.program = None

    def start(self):
        env = os.environ.copy()
        env["XDG_CONFIG_HOME"] = self.config
        env["XDG_DATA_HOME"] = os.path.join(self.home, "data")
        self.program = e2e.Program(self.binary, env=env)
        self.frame = e2e.wait_for(self._main_frame, "the main window")
        self.todo = e2e.find(self.frame, role="list", name="未完了リスト")
        self.did = e2e.find(self.frame, role="list", name="完了リスト")
        return self

    def _main_frame(self):
        for window in e2e._children(self.program.app()):
            if window is not None and e2e.role_name(window) == "frame" and e2e.is_showing(window):
                return window
        return None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        if self.program is not None:
            self.program.kill()
        shutil.rmtree(self.home, ignore_errors=True)

    def button(self, text):
        return e2e.find(self.frame, role="push button", name=text)

    def control(self, role, name):
        return e2e.find(self.frame, role=role, name=name)

    def rows(self):
        return e2e.rows(self.todo), e2e.rows(self.did)

    def wait_rows(self, todo, did):
        e2e.wait_for(lambda: self.rows() == (todo, did),
                     f"the rows {todo} / {did}; the lists show {self.rows()}")

    def click_row(self, list_acc, text):
        row = e2e.find(list_acc, name=text, predicate=lambda a: e2e.role_name(a) in (
            "list item", "table cell"))
        e2e.click(row)

    def set_text(self, field, text):
        """Puts text into a field through the accessibility bus, as an on-screen keyboard does.
        xdotool types only what the keyboard map holds: a character it maps in for the moment
        races the program's reading of the map."""
        field.queryEditableText().setTextContents(text)
        e2e.wait_for(lambda: e2e.text_of(field) == text, f"the text {text!r}")

    def close(self):
        """Asks the main window to close, as a window manager's close box does, and waits for
        the program to end."""
        close_window(self._window_id())
        return self.program.wait_exit()

    def restart(self):
        self.program = None
        return self.start()

    def _window_id(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                str(self.program.pid)], capture_output=True, text=True)
        ids = found.stdout.split()
        if len(ids) > 1:
            caption = e2e.name_of(self.frame)
            ids = [i for i in ids if subprocess.run(
                ["xdotool", "getwindowname", i], capture_output=True,
                text=True).stdout.rstrip("\n") == caption]
        if len(ids) != 1:
            raise e2e.E2EError(f"the main window of process {self.program.pid} is not one: {ids}")
        return int(ids[0])


# WM_DELETE_WINDOW through Xlib: no window manager runs on the private display.

class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("client", _ClientMessage), ("pad", ctypes.c_long * 24)]


def close_window(window):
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
        raise e2e.E2EError("cannot open the display")
    try:
        event = _Event()
        event.client.type = 33  # ClientMessage
        event.client.window = window
        event.client.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.client.format = 32
        event.client.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.client.data[1] = 0  # CurrentTime
        if not x11.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
            raise e2e.E2EError("the close request was not sent")
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)
