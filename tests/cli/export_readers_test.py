#!/usr/bin/env python3
"""quonda-cli export read back by readers that know nothing of Quonda: Python's csv and json,
python3-icalendar, and the todo.txt format's rules line by line. The task file is written here,
byte by byte, with awkward texts, and every field is compared with what was written."""
import csv
import datetime
import io
import json
import os
import re
import struct
import subprocess
import sys
import tempfile
import time

CLI = sys.argv[1]
TIME_MARK = 0x8000000A

# Texts as code page 932 bytes: what a spreadsheet, a calendar or a todo.txt reader trips over,
# and characters of every kind the code page holds.
TEXTS = [
    "comma, inside", 'say "hi" and ""', "semi;colon\\back", "tab\there",
    "line\nbreak", "crlf\r\nand cr\rend", "x not done", "(A) not a priority",
    "2024-01-01 starts like a date", "-separator", "", "*bold* _u_ [l](u) <b>&amp; `c` #h |p|",
    "ひらがな カタカナ 漢字", "ﾊﾝｶｸｶﾅ", "表ソ能十", "ＡＢＣ１２３", "★☆○●◎", "αΩЖ─┼",
    "①㈱㍻∑", "纊髙", "", "end",
]
RAW_TEXTS = [t.encode("cp932") for t in TEXTS] + [
    b"\xfa\x40\xfb\xfc\xfc\x4b",  # IBM extension characters
    b"\xf0\x40\xf9\xfc",  # the user-defined area
]
STATES = ["open", "done", "excluded"]
# The list is met for the first time by the first export: a date still ahead then is a due date,
# one already past only dates its task.
FIRST_SIGHT = time.time()


def is_due(t):
    return t > FIRST_SIGHT


def tasks():
    """Each text with a state, flags and times that vary: (bytes, state, mark, show, time, done)."""
    out = []
    for i, raw in enumerate(RAW_TEXTS):
        # Hours apart across a year, so that both sides of a daylight-saving change occur.
        t = 1704413227 + i * 15 * 86400 + i * 3601
        # Every third task far ahead: due, as a date still ahead when the list is first met.
        if i % 3 == 1:
            t += 20 * 365 * 86400
        # Every other open task was finished once and restored: it keeps a finish time that
        # no export may show.
        done = t + 86400 + 61 if i % 3 or i % 2 else 0
        out.append((raw, i % 3, 1 if i % 4 == 1 else 0, i % 2, t, done))
    return out


def task_file(table):
    out = struct.pack("<i", len(table))
    for raw, state, mark, show, t, done in table:
        out += bytes([len(raw)]) + raw
        out += struct.pack("<Iq", TIME_MARK, t) + struct.pack("<iii", show, mark, state)
        out += struct.pack("<Iq", TIME_MARK, done)
    return out


def run(*args):
    proc = subprocess.run([CLI, *args], capture_output=True)
    assert proc.returncode == 0, (args, proc.returncode, proc.stderr.decode())
    return proc.stdout


def local_iso(t):
    return datetime.datetime.fromtimestamp(t).astimezone().isoformat()


def check(cond, *what):
    if not cond:
        raise AssertionError(" ".join(str(w) for w in what))


def check_csv(path, table):
    raw = run("export", path, "--format", "csv")
    check(raw.startswith(b"\xef\xbb\xbf"), "no byte order mark")
    rows = list(csv.reader(io.StringIO(raw.decode("utf-8-sig"), newline="")))
    check(rows[0] == ["state", "text", "time", "done_time", "show_time", "mark"], rows[0])
    check(len(rows) == len(table) + 1, len(rows))
    for row, (text, state, mark, show, t, done) in zip(rows[1:], table):
        check(row == [STATES[state], text.decode("cp932"), local_iso(t),
                      local_iso(done) if state else "", str(show), str(mark)], row)
        check(datetime.datetime.fromisoformat(row[2]).timestamp() == t, row[2])
    # RFC 4180: every record ends with CRLF, line breaks inside a field included as they were.
    check(raw.endswith(b"\r\n"), "last record")


def check_json(path, table):
    items = json.loads(run("export", path, "--format", "json"))
    check(len(items) == len(table), len(items))
    for item, (text, state, mark, show, t, done) in zip(items, table):
        check(item == {"state": STATES[state], "text": text.decode("cp932"),
                       "time": local_iso(t), "done_time": local_iso(done) if state else None,
                       "show_time": bool(show), "mark": bool(mark)}, item)


def ics_text(text):
    return text.replace("\r\n", "\n").replace("\r", "\n")


def check_ics(path, table):
    import icalendar
    raw = run("export", path, "--format", "ics")
    for line in raw.split(b"\r\n"):
        check(len(line) <= 75, "line longer than 75 octets:", line)
    cal = icalendar.Calendar.from_ical(raw)
    check(cal["VERSION"] == "2.0" and "PRODID" in cal, "calendar properties")
    todos = [c for c in cal.walk() if c.name == "VTODO"]
    check(len(todos) == len(table), len(todos))
    uids = set()
    for todo, (text, state, mark, show, t, done) in zip(todos, table):
        check(str(todo["SUMMARY"]) == ics_text(text.decode("cp932")), repr(str(todo["SUMMARY"])))
        # An excluded task is a finished one to other programs, marked excluded for ours.
        check(str(todo["STATUS"]) == ["NEEDS-ACTION", "COMPLETED", "COMPLETED"][state])
        check(("X-QUONDA-EXCLUDED" in todo) == (state == 2))
        # A due date is DUE; a date that only dates its task is DTSTART.
        check(("DUE" in todo) == is_due(t) and ("DTSTART" in todo) != is_due(t), repr(text))
        due = todo.decoded("DUE" if is_due(t) else "DTSTART")
        if show:
            check(due == datetime.datetime.fromtimestamp(t, datetime.timezone.utc), due)
        else:
            check(due == datetime.date.fromtimestamp(t), due)
        if state:
            check(todo.decoded("COMPLETED").timestamp() == done, todo.decoded("COMPLETED"))
        else:
            check("COMPLETED" not in todo, "COMPLETED on an open task")
        check(("PRIORITY" in todo) == bool(mark) and (not mark or todo["PRIORITY"] == 1))
        check("DTSTAMP" in todo, "DTSTAMP")
        uids.add(str(todo["UID"]))
    check(len(uids) == len(table), "UIDs are not unique")


def uid_by_task(path):
    import icalendar
    cal = icalendar.Calendar.from_ical(run("export", path, "--format", "ics"))
    by = {}
    for t in (c for c in cal.walk() if c.name == "VTODO"):
        key = (str(t["SUMMARY"]), t.decoded("DUE" if "DUE" in t else "DTSTART"))
        by.setdefault(key, []).append(str(t["UID"]))
    return by


TODO_DATE = r"\d{4}-\d{2}-\d{2}"


def parse_todo(line):
    """One todo.txt line by the format's rules: completion, priority, dates, description, tags."""
    task = {"done": False, "priority": None, "completed": None, "created": None}
    rest = line
    if rest.startswith("x "):
        task["done"] = True
        rest = rest[2:]
        m = re.match(rf"({TODO_DATE}) ", rest)
        if m:
            task["completed"], rest = m.group(1), rest[m.end():]
    else:
        m = re.match(r"\(([A-Z])\) ", rest)
        if m:
            task["priority"], rest = m.group(1), rest[m.end():]
    m = re.match(rf"({TODO_DATE}) ", rest)
    if m:
        task["created"], rest = m.group(1), rest[m.end():]
    task["description"] = rest
    task["tags"] = dict(w.split(":", 1) for w in rest.split(" ")
                        if re.fullmatch(r"[^\s:]+:[^\s:][^\s]*", w))
    return task


def check_todotxt(path, table):
    raw = run("export", path, "--format", "todotxt").decode("utf-8")
    lines = raw.split("\n")
    check(lines[-1] == "" and len(lines) == len(table) + 1, len(lines))
    for line, (text, state, mark, show, t, done) in zip(lines, table):
        task = parse_todo(line)
        date = datetime.date.fromtimestamp(t).isoformat()
        check(task["done"] == (state != 0), line)
        check(task["completed"] == (datetime.date.fromtimestamp(done).isoformat() if state else None), line)
        check(task["priority"] == ("A" if mark and not state else None), line)
        check(task["created"] == date, line)
        check(task["tags"].get("due") == (date if is_due(t) else None), line)
        clock = datetime.datetime.fromtimestamp(t).strftime("%H:%M") if show else None
        check(task["tags"].get("time") == clock, line)
        check(task["tags"].get("pri") == ("A" if mark and state else None), line)
        check(task["tags"].get("status") == ("excluded" if state == 2 else None), line)
        words = re.sub(r"[\x00-\x1f\x7f]", " ", text.decode("cp932"))
        suffix = (f" due:{date}" if is_due(t) else "") + (f" time:{clock}" if show else "") + \
            (" pri:A" if mark and state else "") + \
            (" status:excluded" if state == 2 else "")
        check(task["description"] == words + suffix, repr(task["description"]))


def check_markdown(path, table):
    lines = run("export", path, "--format", "markdown").decode("utf-8").split("\n")
    check(len(lines) == len(table) + 1, len(lines))
    for line, (_, state, *_rest) in zip(lines, table):
        check(line.startswith("- [x] " if state else "- [ ] "), line)


def main():
    table = tasks()
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "awkward.qndlst")
        with open(path, "wb") as f:
            f.write(task_file(table))
        for zone in ["Asia/Tokyo", "America/New_York"]:
            os.environ["TZ"] = zone
            time.tzset()
            check_csv(path, table)
            check_json(path, table)
            check_ics(path, table)
            check_todotxt(path, table)
            check_markdown(path, table)

        # A task keeps its UID when tasks are moved, finished, restored or excluded.
        before = uid_by_task(path)
        run("up", path, "3")
        run("down", path, "1")
        run("finish", path, "2")
        run("restore", path, "1")
        run("exclude", path, "2")
        after = uid_by_task(path)
        check(before == after, "UIDs changed:", before, after)

        out = os.path.join(d, "out.csv")
        run("export", path, "--format", "csv", "--output", out)
        with open(out, "rb") as f:
            check(f.read() == run("export", path, "--format", "csv"), "--output")
    print("exports read back")


if __name__ == "__main__":
    main()
