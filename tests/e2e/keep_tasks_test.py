"""The real program keeping what the user wrote: the open list following a file that another
program replaces, two running programs on one list, a full disk and a file-size limit.

    keep_tasks_test.py <program> [test function]
"""

import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

import board_e2e as board
import quonda_e2e as e2e
import settings_table

PROGRAM = sys.argv[1]
NOW = board.local_epoch(2024, 12, 31, 10)


class Run:
    """A private home for one test: settings, data and a task file."""

    def __init__(self, tasks, placement=None):
        self.home = tempfile.mkdtemp(prefix="quonda-keep-")
        self.config = os.path.join(self.home, "config")
        self.path = os.path.join(self.home, "list.qndlst")
        if tasks is not None:
            write_tasks(self.path, tasks)
        self.programs = []

    def env(self):
        env = os.environ.copy()
        env["XDG_CONFIG_HOME"] = self.config
        env["XDG_DATA_HOME"] = os.path.join(self.home, "data")
        return env

    def place(self, left, right):
        """Where the next window starts: side by side, so that a click lands on the window meant."""
        board.write_settings(settings_table.settings_path(self.config),
                             {"Settings": {"left": left, "right": right, "top": 0,
                                           "bottom": 650}})

    def start(self, *prefix):
        """The program on the task file; prefix runs before it (a shell that lowers a limit)."""
        program = e2e.Program(prefix[0] if prefix else PROGRAM,
                              *(list(prefix[1:]) + [PROGRAM] if prefix else []), self.path,
                              env=self.env())
        self.programs.append(program)
        window = program.window("Quonda - list.qndlst")
        return program, window

    def close(self):
        for program in self.programs:
            program.kill()
        shutil.rmtree(self.home, ignore_errors=True)


def write_tasks(path, tasks):
    with open(path, "wb") as f:
        f.write(board.task_file_bytes(tasks))


def open_task(text):
    return board.Task(text, NOW)


def texts(path):
    return [(t.text, t.state) for t in board.read_task_file(path)]


def lists(window):
    return (e2e.find(window, role="list", name="未完了リスト"),
            e2e.find(window, role="list", name="完了リスト"))


def todo_texts(window):
    todo, _ = lists(window)
    return [row[len("  24/12/31      "):] for row in e2e.rows(todo)]


def button(window, text):
    return e2e.find(window, role="push button", name=text)


def confirm_editor(program, window, text):
    """追加, the text put into the item editor, OK; returns once the editor has gone."""
    e2e.click(button(window, "追加"))
    editor = program.window("Text Editor")
    field = e2e.find(editor, role="text",
                     predicate=lambda acc: e2e.states(acc).contains(e2e.pyatspi.STATE_FOCUSED))
    field.queryEditableText().setTextContents(text)
    e2e.wait_for(lambda: e2e.text_of(field) == text, f"{text!r} in the editor")
    e2e.click(button(editor, "OK"))
    # Gone from the screen; a message box that follows at once may keep it listed a while.
    e2e.wait_for(lambda: not e2e.is_showing(editor), "the editor to close")


def alert_text(alert):
    return " ".join(e2e.name_of(label) for label in e2e.find_all(alert, role="label"))


def exit_through_file_menu(program):
    menu = program.menu("ファイル(F)")
    e2e.click(program.menu_item(menu, "アプリケーションの終了(X)"))


def replace_by_rename_in_another_process(path, tasks):
    """A sync tool's way: another process writes a new file beside the list and renames it over
    the list."""
    script = ("import os, sys\n"
              "path, data = sys.argv[1], bytes.fromhex(sys.argv[2])\n"
              "with open(path + '.sync', 'wb') as f:\n"
              "    f.write(data)\n"
              "os.rename(path + '.sync', path)\n")
    subprocess.run([sys.executable, "-c", script, path, board.task_file_bytes(tasks).hex()],
                   check=True)


def test_the_open_list_follows_a_file_another_program_replaces():
    run = Run([open_task("mine")])
    try:
        program, window = run.start()
        e2e.wait_for(lambda: todo_texts(window) == ["mine"], "the list as read")
        replace_by_rename_in_another_process(run.path, [open_task("theirs A"),
                                                        open_task("theirs B")])
        e2e.wait_for(lambda: todo_texts(window) == ["theirs A", "theirs B"],
                     "the rows of the other program's version")
        assert e2e.name_of(window) == "Quonda - list.qndlst"
        # Finish works on the table now shown.
        todo, done = lists(window)
        e2e.click(e2e.find(todo, predicate=lambda a: e2e.name_of(a).endswith("theirs B")))
        finish = button(window, "終了")
        e2e.wait_for(lambda: e2e.is_enabled(finish), "終了 to be enabled")
        e2e.click(finish)
        e2e.wait_for(lambda: texts(run.path) == [("theirs A", 0), ("theirs B", 1)],
                     f"the finish in the file; it holds {texts(run.path)}")
        exit_through_file_menu(program)
        assert program.wait_exit() == 0, "asked about nothing: every change is in the file"
    finally:
        run.close()


def test_two_programs_on_one_list_keep_both_tasks():
    run = Run([open_task("shared")])
    try:
        run.place(0, 630)
        first, first_window = run.start()
        run.place(640, 1270)
        second, second_window = run.start()
        for window in (first_window, second_window):
            e2e.wait_for(lambda: todo_texts(window) == ["shared"], "the list in both windows")

        confirm_editor(first, first_window, "from the first")
        e2e.wait_for(lambda: todo_texts(second_window) == ["shared", "from the first"],
                     f"the first window's task in the second; it shows {todo_texts(second_window)}")
        confirm_editor(second, second_window, "from the second")
        both = ["shared", "from the first", "from the second"]
        e2e.wait_for(lambda: todo_texts(first_window) == both,
                     f"the second window's task in the first; it shows {todo_texts(first_window)}")
        assert texts(run.path) == [(text, 0) for text in both], texts(run.path)
        assert not e2e.find_all(first.app(), role="alert"), "nobody was asked anything"
        assert not e2e.find_all(second.app(), role="alert"), "nobody was asked anything"
        for program in (first, second):
            exit_through_file_menu(program)
            assert program.wait_exit() == 0
        assert texts(run.path) == [(text, 0) for text in both], texts(run.path)
    finally:
        run.close()


def test_a_full_disk_then_closing_asks_and_the_task_is_saved_once_there_is_room():
    run = Run(None)
    disk = os.path.join(run.home, "small")
    os.makedirs(disk)
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", disk],
                             capture_output=True, text=True)
    if mounted.returncode != 0:
        print(f"skipped: no tmpfs can be mounted here ({mounted.stderr.strip()})")
        run.close()
        return
    try:
        run.path = os.path.join(disk, "list.qndlst")
        write_tasks(run.path, [open_task("before")])
        program, window = run.start()
        filler = os.path.join(disk, "filler")
        fd = os.open(filler, os.O_WRONLY | os.O_CREAT)
        try:
            while os.write(fd, b"f" * 4096) > 0:
                pass
        except OSError:
            pass
        os.close(fd)
        confirm_editor(program, window, "on a full disk")
        alert = program.wait_alert()
        assert "ディスクがいっぱいになりました" in alert_text(alert), alert_text(alert)
        e2e.click(button(alert, "OK"))
        e2e.wait_for(lambda: todo_texts(window) == ["before", "on a full disk"],
                     "the task still on the board")
        assert texts(run.path) == [("before", 0)]

        exit_through_file_menu(program)
        question = program.wait_alert()
        assert alert_text(question) == "list.qndlst への変更を保存しますか?", alert_text(question)
        os.remove(filler)
        e2e.click(button(question, "はい"))
        assert program.wait_exit() == 0
        assert texts(run.path) == [("before", 0), ("on a full disk", 0)], texts(run.path)
    finally:
        subprocess.run(["umount", "-l", disk], check=False)
        run.close()


def test_a_file_size_limit_is_a_failed_save_not_the_end_of_the_program():
    # A list bigger than the limit, so that its save must go past it.
    run = Run([open_task(f"task {i:02d} " + "x" * 40) for i in range(30)])
    try:
        assert os.path.getsize(run.path) > 2048
        program, window = run.start("sh", "-c", 'ulimit -f 2 && exec "$0" "$@"')
        confirm_editor(program, window, "over the limit")
        alert = program.wait_alert()
        assert "ディスクがいっぱいになりました" in alert_text(alert), alert_text(alert)
        assert program.process.poll() is None, "the program ended"
        e2e.click(button(alert, "OK"))
        exit_through_file_menu(program)
        question = program.wait_alert()
        assert alert_text(question) == "list.qndlst への変更を保存しますか?", alert_text(question)
        e2e.click(button(question, "いいえ"))
        assert program.wait_exit() == 0
        assert len(texts(run.path)) == 30
    finally:
        run.close()


TESTS = [
    test_the_open_list_follows_a_file_another_program_replaces,
    test_two_programs_on_one_list_keep_both_tasks,
    test_a_full_disk_then_closing_asks_and_the_task_is_saved_once_there_is_room,
    test_a_file_size_limit_is_a_failed_save_not_the_end_of_the_program,
]
if len(sys.argv) > 2:
    TESTS = [t for t in TESTS if t.__name__ == sys.argv[2]]
e2e.run_tests(*TESTS)
