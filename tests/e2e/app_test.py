"""The real program used as a user uses it: tasks added and finished, files opened through Qt's
file dialog, the program closed through its File menu and started again; then the file's bytes
and the stored settings are read. Each test has its own settings and data folders.

    app_test.py <program>
"""

import configparser
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

import quonda_e2e as e2e
import settings_table

PROGRAM = sys.argv[1]
ROOT = os.environ["HOME"]  # the private home of run_python.sh
EMPTY_TABLE = struct.pack("<i", 0)
UNTITLED = "Quonda - 無題"
QUESTION = "無題 への変更を保存しますか?"


class Workspace:
    """A settings folder, a data folder and a folder for task files, new for each test."""

    def __init__(self):
        self.root = tempfile.mkdtemp(dir=ROOT)
        self.config = os.path.join(self.root, "config")
        self.data = os.path.join(self.root, "data")
        self.files = os.path.join(self.root, "files")
        for folder in (self.config, self.data, self.files):
            os.makedirs(folder)

    def env(self):
        env = os.environ.copy()
        env["XDG_CONFIG_HOME"] = self.config
        env["XDG_DATA_HOME"] = self.data
        return env

    def start(self, *args):
        return e2e.Program(PROGRAM, *args, env=self.env(), cwd=self.files)

    def file(self, name, contents=None):
        path = os.path.join(self.files, name)
        if contents is not None:
            with open(path, "wb") as f:
                f.write(contents)
        return path

    def settings(self):
        """The stored settings: {section: {name: value}}."""
        parser = configparser.RawConfigParser()
        parser.optionxform = str
        parser.read(settings_table.settings_path(self.config), encoding="utf-8")
        return {section.replace("%20", " "): dict(parser[section]) for section in parser.sections()}

    def store(self, section, values):
        path = settings_table.settings_path(self.config)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "a", encoding="utf-8") as f:
            f.write(f"[{section}]\n" + "".join(f"{k}={v}\n" for k, v in values.items()))


def read_table(path):
    """The tasks of a task file: [(text, state)]."""
    with open(path, "rb") as f:
        data = f.read()
    (count,), at = struct.unpack_from("<i", data), 4
    tasks = []
    for _ in range(count):
        length = data[at]
        assert length < 0xFF, "long texts are not used here"
        text = data[at + 1:at + 1 + length].decode("cp932")
        at += 1 + length + 12  # the text, then the item time
        _show_time, _mark, state = struct.unpack_from("<iii", data, at)
        at += 12 + 12  # those three, then the finish time
        tasks.append((text, state))
    assert at == len(data), f"{len(data) - at} bytes after the last task"
    return tasks


def lists(window):
    """The to-do list and the did list, left to right."""
    found = e2e.wait_for(lambda: len(e2e.find_all(window, role="list")) == 2
                         and e2e.find_all(window, role="list"), "the two lists")
    return sorted(found, key=lambda acc: e2e.extents(acc)[0])


def button(window, text):
    return e2e.find(window, role="push button", name=text)


def add_task(program, window, text):
    e2e.click(button(window, "追加"))
    editor = program.window("Text Editor")
    field = e2e.find(editor, role="text",
                     predicate=lambda acc: e2e.states(acc).contains(e2e.pyatspi.STATE_FOCUSED))
    e2e.type_text(text)
    e2e.wait_for(lambda: e2e.text_of(field) == text, f"{text!r} typed into the editor")
    e2e.click(button(editor, "OK"))
    todo, _ = lists(window)
    e2e.wait_for(lambda: any(row.endswith(text) for row in e2e.rows(todo)),
                 f"{text!r} in the to-do list")


def finish_task(window, text):
    todo, done = lists(window)
    row = e2e.find(todo, predicate=lambda acc: e2e.name_of(acc).endswith(text))
    e2e.click(row)
    finish = button(window, "終了")
    e2e.wait_for(lambda: e2e.is_enabled(finish), "終了 to be enabled")
    e2e.click(finish)
    e2e.wait_for(lambda: any(row.endswith(text) for row in e2e.rows(done)),
                 f"{text!r} in the did list")


def choose_from_file_menu(program, item):
    menu = program.menu("ファイル(F)")
    e2e.click(program.menu_item(menu, item))


def exit_through_file_menu(program):
    choose_from_file_menu(program, "アプリケーションの終了(X)")


def answer_file_dialog(program, caption, path):
    """Types path into Qt's file dialog, in Japanese, and confirms it."""
    dialog = program.window(caption)
    field = e2e.find(dialog, role="text", name="ファイル名(N):")
    e2e.click(field)
    e2e.key("ctrl+a")
    e2e.type_text(path)
    e2e.wait_for(lambda: e2e.text_of(field) == path, "the path typed into the file dialog")
    e2e.key("Return")
    e2e.wait_for(lambda: all(name != caption for _, name in program.windows()),
                 f"the dialog {caption!r} to close")


def test_a_finished_task_is_in_the_file_and_the_list_reopens_at_the_next_start():
    ws = Workspace()
    path = ws.file("list.qndlst", EMPTY_TABLE)
    program = ws.start(path)
    try:
        window = program.window("Quonda - list.qndlst")
        add_task(program, window, "buy milk")
        finish_task(window, "buy milk")
        assert read_table(path) == [("buy milk", 1)], read_table(path)
        exit_through_file_menu(program)
        assert program.wait_exit() == 0
    finally:
        program.kill()
    assert read_table(path) == [("buy milk", 1)], read_table(path)
    settings = ws.settings()
    assert settings["data"]["last"] == path, settings
    assert settings["Recent File List"]["File1"] == path, settings
    first_rect = settings["Settings"]

    program = ws.start()
    try:
        window = program.window("Quonda - " + path)
        todo, done = lists(window)
        e2e.wait_for(lambda: [r for r in e2e.rows(done) if r.endswith("buy milk")], "the task")
        assert e2e.rows(todo) == [], e2e.rows(todo)
        exit_through_file_menu(program)
        assert program.wait_exit() == 0
    finally:
        program.kill()
    assert ws.settings()["Settings"] == first_rect, (ws.settings()["Settings"], first_rect)


def test_a_file_opened_through_the_file_dialog_stays_open_after_a_restart():
    ws = Workspace()
    first = ws.file("first.qndlst", EMPTY_TABLE)
    program = ws.start(first)
    try:
        window = program.window("Quonda - first.qndlst")
        add_task(program, window, "first task")
        exit_through_file_menu(program)
        assert program.wait_exit() == 0
    finally:
        program.kill()

    second = ws.file("second.qndlst", EMPTY_TABLE)
    program = ws.start()
    try:
        window = program.window("Quonda - " + first)
        choose_from_file_menu(program, "開く...")
        answer_file_dialog(program, "開く", second)
        window = program.window("Quonda - second.qndlst")
        add_task(program, window, "second task")
        todo, _ = lists(window)
        assert [r for r in e2e.rows(todo) if "first task" in r] == [], e2e.rows(todo)
        exit_through_file_menu(program)
        assert program.wait_exit() == 0
    finally:
        program.kill()
    assert read_table(second) == [("second task", 0)], read_table(second)
    assert read_table(first) == [("first task", 0)], read_table(first)
    recent = ws.settings()["Recent File List"]
    assert (recent["File1"], recent["File2"]) == (second, first), recent

    program = ws.start()
    try:
        window = program.window("Quonda - " + second)
        todo, _ = lists(window)
        e2e.wait_for(lambda: [r for r in e2e.rows(todo) if r.endswith("second task")],
                     "the second file's task")
        exit_through_file_menu(program)
        assert program.wait_exit() == 0
    finally:
        program.kill()


def test_an_untitled_list_closed_with_changes_is_asked_about_first():
    ws = Workspace()
    program = ws.start()
    try:
        window = program.window(UNTITLED)
        add_task(program, window, "unsaved")

        exit_through_file_menu(program)
        alert = program.wait_alert()
        e2e.find(alert, role="label", name=QUESTION)
        e2e.click(button(alert, "キャンセル"))
        e2e.wait_for(lambda: program.process.poll() is None and e2e.is_showing(window)
                     and not e2e.find_all(program.app(), role="alert"), "the question to go")
        time.sleep(0.3)
        assert program.process.poll() is None, "the program ended after キャンセル"

        exit_through_file_menu(program)
        e2e.click(button(program.wait_alert(), "はい"))
        saved = os.path.join(ws.files, "saved")
        answer_file_dialog(program, "名前を付けて保存", saved)
        assert program.wait_exit() == 0
    finally:
        program.kill()
    assert read_table(saved + ".qndlst") == [("unsaved", 0)]
    assert ws.settings()["data"]["last"] == saved + ".qndlst", ws.settings()

    # いいえ gives the work up, and the next start is untitled again.
    ws.store("data", {"last": ""})
    program = ws.start()
    try:
        window = program.window(UNTITLED)
        add_task(program, window, "dropped")
        exit_through_file_menu(program)
        e2e.click(button(program.wait_alert(), "いいえ"))
        assert program.wait_exit() == 0
    finally:
        program.kill()
    assert ws.settings()["data"]["last"] == "", ws.settings()
    assert sorted(os.listdir(ws.files)) == ["saved.qndlst"], os.listdir(ws.files)


def test_the_program_registers_its_file_type_for_the_user_at_start():
    ws = Workspace()
    program = ws.start()
    try:
        program.window(UNTITLED)
        path = ws.file("typed.qndlst", EMPTY_TABLE)
        env = ws.env()

        def query(*args):
            return subprocess.run(["xdg-mime", "query", *args], env=env, capture_output=True,
                                  text=True).stdout.strip()

        e2e.wait_for(lambda: query("filetype", path) == "application/x-quonda-document",
                     "xdg-mime to know the type")
        e2e.wait_for(lambda: query("default", "application/x-quonda-document")
                     == "quonda.desktop", "xdg-mime to name the program")
        entry = os.path.join(ws.data, "applications", "quonda.desktop")
        with open(entry, encoding="utf-8") as f:
            assert f"Exec={PROGRAM} %f\n" in f.read()
        exit_through_file_menu(program)
        assert program.wait_exit() == 0
    finally:
        program.kill()


def test_the_window_comes_back_where_it_was_under_a_window_manager():
    """Start, close, start again without moving: the stored place does not creep by the
    decoration of the window manager's frame."""
    if shutil.which("openbox") is None:
        raise e2e.E2EError("openbox is not installed (scripts/install-deps.sh)")
    ws = Workspace()
    ws.store("Settings", {"left": 100, "right": 900, "top": 80, "bottom": 680})
    manager = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        e2e.wait_for(lambda: "window id #" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True,
            text=True).stdout, "the window manager to run")
        for _ in range(2):
            program = ws.start()
            try:
                window = program.window(UNTITLED)
                # Inside the manager's frame, below its title bar.
                e2e.wait_for(lambda: e2e.extents(window)[1] > 80, "the window framed")
                exit_through_file_menu(program)
                assert program.wait_exit() == 0
            finally:
                program.kill()
            rect = ws.settings()["Settings"]
            assert rect == {"left": "100", "right": "900", "top": "80", "bottom": "680"}, rect
    finally:
        manager.terminate()
        manager.wait()


e2e.run_tests(
    test_a_finished_task_is_in_the_file_and_the_list_reopens_at_the_next_start,
    test_a_file_opened_through_the_file_dialog_stays_open_after_a_restart,
    test_an_untitled_list_closed_with_changes_is_asked_about_first,
    test_the_program_registers_its_file_type_for_the_user_at_start,
    test_the_window_comes_back_where_it_was_under_a_window_manager,
)
