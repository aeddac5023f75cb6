"""The real program keeping what the user wrote: the open list following a file that another
program replaces, two running programs on one list, a full disk and a file-size limit.

    keep_tasks_test.py <program> [test function]
"""

import os
import subprocess
import sys

import quonda_e2e as e2e
from quonda_e2e import Workspace, alert_text, button, confirm_editor, exit_through_file_menu
from quonda_files import Task, local_epoch, task_file_bytes, texts_and_states, window_frame
from quonda_files import write_task_file

PROGRAM = sys.argv[1]
NOW = local_epoch(2024, 12, 31, 10)
CAPTION = "Quonda - list.qndlst"


def open_task(text):
    return Task(text, NOW)


def start(ws, path, wrapper=()):
    """The program on the task file, and its window."""
    program = ws.start(path, wrapper=wrapper)
    return program, program.window(CAPTION)


def todo_texts(window):
    todo, _ = e2e.lists(window)
    return [row[len("  24/12/31      "):] for row in e2e.rows(todo)]


def replace_by_rename_in_another_process(path, tasks):
    """A sync tool's way: another process writes a new file beside the list and renames it over
    the list."""
    script = ("import os, sys\n"
              "path, data = sys.argv[1], bytes.fromhex(sys.argv[2])\n"
              "with open(path + '.sync', 'wb') as f:\n"
              "    f.write(data)\n"
              "os.rename(path + '.sync', path)\n")
    subprocess.run([sys.executable, "-c", script, path, task_file_bytes(tasks).hex()],
                   check=True)


def test_the_open_list_follows_a_file_another_program_replaces():
    with Workspace(PROGRAM) as ws:
        path = ws.file("list.qndlst", task_file_bytes([open_task("mine")]))
        program, window = start(ws, path)
        e2e.wait_for(lambda: todo_texts(window) == ["mine"], "the list as read")
        replace_by_rename_in_another_process(path, [open_task("theirs A"), open_task("theirs B")])
        e2e.wait_for(lambda: todo_texts(window) == ["theirs A", "theirs B"],
                     "the rows of the other program's version")
        assert e2e.name_of(window) == CAPTION
        # Finish works on the table now shown.
        e2e.finish_task(window, "theirs B")
        e2e.wait_for(lambda: texts_and_states(path) == [("theirs A", 0), ("theirs B", 1)],
                     lambda: f"the finish in the file; it holds {texts_and_states(path)}")
        exit_through_file_menu(program)
        assert program.wait_exit() == 0, "asked about nothing: every change is in the file"


def test_two_programs_on_one_list_keep_both_tasks():
    with Workspace(PROGRAM) as ws:
        path = ws.file("list.qndlst", task_file_bytes([open_task("shared")]))
        # Side by side, so that a click lands on the window meant.
        ws.store(window_frame(left=0, right=630, top=0, bottom=650))
        first, first_window = start(ws, path)
        ws.store(window_frame(left=640, right=1270, top=0, bottom=650))
        second, second_window = start(ws, path)
        for window in (first_window, second_window):
            e2e.wait_for(lambda: todo_texts(window) == ["shared"], "the list in both windows")

        confirm_editor(first, first_window, "from the first")
        e2e.wait_for(lambda: todo_texts(second_window) == ["shared", "from the first"],
                     lambda: "the first window's task in the second; "
                     f"it shows {todo_texts(second_window)}")
        confirm_editor(second, second_window, "from the second")
        both = ["shared", "from the first", "from the second"]
        e2e.wait_for(lambda: todo_texts(first_window) == both,
                     lambda: "the second window's task in the first; "
                     f"it shows {todo_texts(first_window)}")
        assert texts_and_states(path) == [(text, 0) for text in both], texts_and_states(path)
        assert not e2e.find_all(first.app(), role="alert"), "nobody was asked anything"
        assert not e2e.find_all(second.app(), role="alert"), "nobody was asked anything"
        for program in (first, second):
            exit_through_file_menu(program)
            assert program.wait_exit() == 0
        assert texts_and_states(path) == [(text, 0) for text in both], texts_and_states(path)


def test_a_full_disk_then_closing_asks_and_the_task_is_saved_once_there_is_room():
    with Workspace(PROGRAM) as ws:
        disk = os.path.join(ws.root, "small")
        os.makedirs(disk)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", disk],
                                 capture_output=True, text=True)
        if mounted.returncode != 0:
            print(f"skipped: no tmpfs can be mounted here ({mounted.stderr.strip()})")
            return
        try:
            path = write_task_file(os.path.join(disk, "list.qndlst"), [open_task("before")])
            program, window = start(ws, path)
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
            assert texts_and_states(path) == [("before", 0)]

            exit_through_file_menu(program)
            question = program.wait_alert()
            assert alert_text(question) == "list.qndlst への変更を保存しますか?", \
                alert_text(question)
            os.remove(filler)
            e2e.click(button(question, "はい"))
            assert program.wait_exit() == 0
            assert texts_and_states(path) == [("before", 0), ("on a full disk", 0)], \
                texts_and_states(path)
        finally:
            subprocess.run(["umount", "-l", disk], check=False)


def test_a_file_size_limit_is_a_failed_save_not_the_end_of_the_program():
    with Workspace(PROGRAM) as ws:
        # A list bigger than the limit, so that its save must go past it.
        path = ws.file("list.qndlst", task_file_bytes(
            [open_task(f"task {i:02d} " + "x" * 40) for i in range(30)]))
        assert os.path.getsize(path) > 2048
        program, window = start(ws, path, wrapper=("sh", "-c", 'ulimit -f 2 && exec "$0" "$@"'))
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
        assert len(texts_and_states(path)) == 30


TESTS = [
    test_the_open_list_follows_a_file_another_program_replaces,
    test_two_programs_on_one_list_keep_both_tasks,
    test_a_full_disk_then_closing_asks_and_the_task_is_saved_once_there_is_room,
    test_a_file_size_limit_is_a_failed_save_not_the_end_of_the_program,
]
e2e.run_tests(*TESTS, wanted=sys.argv[2:])
