"""The real program used as a user uses it: tasks added and finished, files opened through Qt's
file dialog, the program closed through its File menu and started again; then the file's bytes
and the stored settings are read. Each test has its own settings and data folders.

    app_test.py <program>
"""

import os
import subprocess
import sys
import time

import quonda_e2e as e2e
from quonda_e2e import Workspace, button, exit_through_file_menu, lists
from quonda_files import Task, section, task_file_bytes, texts_and_states, window_frame
from settings_table import LAST_FILE, WINDOW_SECTION, recent_file

PROGRAM = sys.argv[1]
EMPTY_TABLE = task_file_bytes([])
UNTITLED = "Quonda - 無題"
QUESTION = "無題 への変更を保存しますか?"


def add_task(program, window, text):
    """The task typed into the item editor as a user types it, then seen in the to-do list."""
    e2e.confirm_editor(program, window, text, typed=True)
    todo, _ = lists(window)
    e2e.wait_for(lambda: any(row.endswith(text) for row in e2e.rows(todo)),
                 f"{text!r} in the to-do list")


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
    with Workspace(PROGRAM) as ws:
        path = ws.file("list.qndlst", EMPTY_TABLE)
        program = ws.start(path)
        window = program.window("Quonda - list.qndlst")
        add_task(program, window, "buy milk")
        e2e.finish_task(window, "buy milk")
        assert texts_and_states(path) == [("buy milk", 1)], texts_and_states(path)
        exit_through_file_menu(program)
        assert program.wait_exit() == 0
        assert texts_and_states(path) == [("buy milk", 1)], texts_and_states(path)
        settings = ws.settings()
        assert settings[LAST_FILE] == path, settings
        assert settings[recent_file(1)] == path, settings
        first_rect = section(settings, WINDOW_SECTION)

        program = ws.start()
        window = program.window("Quonda - " + path)
        todo, done = lists(window)
        e2e.wait_for(lambda: [r for r in e2e.rows(done) if r.endswith("buy milk")], "the task")
        assert e2e.rows(todo) == [], e2e.rows(todo)
        exit_through_file_menu(program)
        assert program.wait_exit() == 0
        rect = section(ws.settings(), WINDOW_SECTION)
        assert rect == first_rect, (rect, first_rect)


def test_a_file_opened_through_the_file_dialog_stays_open_after_a_restart():
    with Workspace(PROGRAM) as ws:
        first = ws.file("first.qndlst", EMPTY_TABLE)
        program = ws.start(first)
        window = program.window("Quonda - first.qndlst")
        add_task(program, window, "first task")
        exit_through_file_menu(program)
        assert program.wait_exit() == 0

        second = ws.file("second.qndlst", EMPTY_TABLE)
        program = ws.start()
        window = program.window("Quonda - " + first)
        e2e.choose_from_file_menu(program, "開く...")
        answer_file_dialog(program, "開く", second)
        window = program.window("Quonda - second.qndlst")
        add_task(program, window, "second task")
        todo, _ = lists(window)
        assert [r for r in e2e.rows(todo) if "first task" in r] == [], e2e.rows(todo)
        exit_through_file_menu(program)
        assert program.wait_exit() == 0
        assert texts_and_states(second) == [("second task", 0)], texts_and_states(second)
        assert texts_and_states(first) == [("first task", 0)], texts_and_states(first)
        settings = ws.settings()
        assert (settings[recent_file(1)], settings[recent_file(2)]) == (second, first), settings

        program = ws.start()
        window = program.window("Quonda - " + second)
        todo, _ = lists(window)
        e2e.wait_for(lambda: [r for r in e2e.rows(todo) if r.endswith("second task")],
                     "the second file's task")
        exit_through_file_menu(program)
        assert program.wait_exit() == 0


def test_a_failed_start_leaves_the_users_list_for_the_next_plain_start():
    """A mistyped name or a damaged file on the command line: the message, the program ends,
    and the next start without a file opens the list of the run before, not an empty one."""
    with Workspace(PROGRAM) as ws:
        path = ws.file("list.qndlst", task_file_bytes([Task("buy milk", 1735606800)]))
        damaged = ws.file("damaged.qndlst", EMPTY_TABLE[:2])
        missing = os.path.join(ws.files, "nothere.qndlst")
        ws.store({LAST_FILE: path})
        for given, message in [(missing, missing + " が見つかりませんでした。"),
                               (damaged, "予期しないファイル形式です。")]:
            program = ws.start(given)
            alert = program.wait_alert()
            e2e.find(alert, role="label", name=message)
            e2e.click(button(alert, "OK"))
            assert program.wait_exit() == 1
            assert ws.settings()[LAST_FILE] == path, ws.settings()

            program = ws.start()
            window = program.window("Quonda - " + path)
            todo, _ = lists(window)
            e2e.wait_for(lambda: [r for r in e2e.rows(todo) if r.endswith("buy milk")],
                         "the list's task")
            exit_through_file_menu(program)
            assert program.wait_exit() == 0
        assert texts_and_states(path) == [("buy milk", 0)], texts_and_states(path)
        assert not os.path.exists(missing)


def test_an_untitled_list_closed_with_changes_is_asked_about_first():
    with Workspace(PROGRAM) as ws:
        program = ws.start()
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
        assert texts_and_states(saved + ".qndlst") == [("unsaved", 0)]
        assert ws.settings()[LAST_FILE] == saved + ".qndlst", ws.settings()

        # いいえ gives the work up, and the next start is untitled again.
        ws.store({LAST_FILE: ""})
        program = ws.start()
        window = program.window(UNTITLED)
        add_task(program, window, "dropped")
        exit_through_file_menu(program)
        e2e.click(button(program.wait_alert(), "いいえ"))
        assert program.wait_exit() == 0
        assert ws.settings()[LAST_FILE] == "", ws.settings()
        assert sorted(os.listdir(ws.files)) == ["saved.qndlst"], os.listdir(ws.files)


def test_the_program_registers_its_file_type_for_the_user_at_start():
    with Workspace(PROGRAM) as ws:
        program = ws.start()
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


def test_the_window_comes_back_where_it_was_under_a_window_manager():
    """Start, close, start again without moving: the stored place does not creep by the
    decoration of the window manager's frame."""
    placed = window_frame(left=100, right=1100, top=80, bottom=680)
    with Workspace(PROGRAM) as ws, e2e.WindowManager():
        ws.store(placed)
        for _ in range(2):
            program = ws.start()
            window = program.window(UNTITLED)
            # Inside the manager's frame, below its title bar.
            e2e.wait_for(lambda: e2e.extents(window)[1] > 80, "the window framed")
            exit_through_file_menu(program)
            assert program.wait_exit() == 0
            rect = section(ws.settings(), WINDOW_SECTION)
            assert rect == placed, rect


e2e.run_tests(
    test_a_finished_task_is_in_the_file_and_the_list_reopens_at_the_next_start,
    test_a_file_opened_through_the_file_dialog_stays_open_after_a_restart,
    test_a_failed_start_leaves_the_users_list_for_the_next_plain_start,
    test_an_untitled_list_closed_with_changes_is_asked_about_first,
    test_the_program_registers_its_file_type_for_the_user_at_start,
    test_the_window_comes_back_where_it_was_under_a_window_manager,
)
