"""The program's files as the end-to-end tests write and read them: task files byte by byte, the
rows the lists show for a task, and the settings file with its keys from settings_table. Nothing
here touches the display, so it can be read and tried without one."""

import os
import re
import struct
import time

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


def write_task_file(path, tasks):
    with open(path, "wb") as f:
        f.write(task_file_bytes(tasks))
    return path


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


def texts_and_states(path):
    """[(text, state)] of a task file: what a test that leaves the times to the program checks."""
    return [(t.text, t.state) for t in read_task_file(path)]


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


# Settings: Qt's INI file, held here as {(section, name): text} with the keys of settings_table.
# Qt writes a section or key name with anything but letters, digits and "_-." as %XX (%UXXXX
# past Latin-1), and a value with escapes, quoted where a comma would make it a list; a file
# that the program wrote can be read, changed and written back only if both are undone and
# redone.

_KEY_ESCAPE = re.compile(r"%U([0-9A-Fa-f]{4})|%([0-9A-Fa-f]{2})")


def _ini_name(raw):
    return _KEY_ESCAPE.sub(lambda m: chr(int(m.group(1) or m.group(2), 16)),
                           raw.strip()).replace("\\", "/")


def _ini_escaped_name(name):
    out = []
    for c in name:
        if c == "/":
            out.append("\\")
        elif c.isascii() and (c.isalnum() or c in "_-."):
            out.append(c)
        else:
            out.append(f"%{ord(c):02X}" if ord(c) <= 0xFF else f"%U{ord(c):04X}")
    return "".join(out)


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


def _ini_escaped_value(value):
    text = str(value)
    escaped = "".join({"\\": "\\\\", '"': '\\"', "\n": "\\n", "\r": "\\r", "\t": "\\t",
                       "\0": "\\0"}.get(c, c) for c in text)
    if any(c in text for c in ";,=") or text[:1] == " " or text[-1:] == " ":
        escaped = f'"{escaped}"'
    return escaped


def read_settings(path):
    """{(section, name): text} of a settings file; empty while there is none."""
    if not os.path.exists(path):
        return {}
    settings, current = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("[") and line.endswith("]"):
                current = _ini_name(line[1:-1])
            elif "=" in line and current is not None:
                name, value = line.split("=", 1)
                settings[(current, _ini_name(name))] = _ini_value(value)
    return settings


def write_settings(path, settings):
    """Writes {(section, name): value} as the whole settings file."""
    sections = {}
    for (section, name), value in settings.items():
        sections.setdefault(section, {})[name] = value
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        for section, values in sections.items():
            f.write(f"[{_ini_escaped_name(section)}]\n")
            for name, value in values.items():
                f.write(f"{_ini_escaped_name(name)}={_ini_escaped_value(value)}\n")
            f.write("\n")


def section(settings, name):
    """The settings of one section, keyed as settings_table keys them; a KeyError where the
    section is missing, as a dictionary of sections would raise."""
    found = {key: value for key, value in settings.items() if key[0] == name}
    if not found:
        raise KeyError(f"no section {name!r} in {settings}")
    return found


def window_frame(left, right, top, bottom):
    """The main window's stored frame, as the settings file holds it (texts)."""
    return dict(zip(settings_table.WINDOW_FRAME, map(str, (left, right, top, bottom))))
