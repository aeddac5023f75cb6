"""quonda-cli and the running program on the same list: a task added from a terminal shows in
the window that has the list open, without the user doing anything; one added while the window
edits another task is merged with the edit, without a question; and a date made due, then a
mere date again, in the window's item editor is what quonda-cli due then lists; and a row
overdue is described so to a screen reader.

cli_follow_test.py <program> <quonda-cli>"""

import os
import subprocess
import sys
import time

import quonda_e2e as e2e
from quonda_e2e import Board
from quonda_files import (Task, local_epoch, read_task_file, texts_and_states, todo_row,
                          write_task_file)

PROGRAM = sys.argv[1]
CLI = sys.argv[2]


def test_a_task_added_by_quonda_cli_appears_in_the_open_window():
    tasks = [Task("散歩", local_epoch(2024, 3, 1))]
    with Board(PROGRAM, tasks) as board:
        board.wait_rows([todo_row(tasks[0])], [])
        subprocess.run([CLI, "add", board.data_path, "牛乳を買う", "--time", "2024/03/02 09:30:00",
                        "--show-time"], check=True)
        added = Task("牛乳を買う", local_epoch(2024, 3, 2, 9, 30), show_time=1)
        assert read_task_file(board.data_path) == tasks + [added]
        board.wait_rows([todo_row(tasks[0]), todo_row(added)], [])
        # The window took the file over and did not write it back.
        assert read_task_file(board.data_path) == tasks + [added]


def edit_first_task_open(board, tasks):
    """Opens 訂正 on the first task, 散歩, and types its new text, 散歩に行く, leaving the editor
    open; the editor's window."""
    board.wait_rows([todo_row(t) for t in tasks], [])
    board.click_row(board.todo, todo_row(tasks[0]))
    e2e.wait_for(lambda: e2e.is_enabled(board.button("訂正")), "訂正 to be enabled")
    # A click, not the accessible press: the press would wait for the modal editor to end.
    e2e.click(board.button("訂正"))
    text = e2e.find(board.program.app(), role="text", name="内容")
    editor = e2e.wait_for(lambda: text.parent, "the editor")
    text.queryEditableText().insertText(len("散歩"), "に行く", len("に行く"))
    e2e.wait_for(lambda: e2e.text_of(text) == "散歩に行く", "the edited text")
    return editor


def test_a_task_added_while_the_window_edits_another_is_merged_without_a_question():
    tasks = [Task("散歩", local_epoch(2024, 3, 1)), Task("掃除", local_epoch(2024, 3, 3))]
    with Board(PROGRAM, tasks) as board:
        editor = edit_first_task_open(board, tasks)
        # Meanwhile, from a terminal, into the file the window is editing.
        subprocess.run([CLI, "add", board.data_path, "牛乳を買う", "--time", "2024/03/02 09:30:00",
                        "--show-time"], check=True, env=board.env())
        added = Task("牛乳を買う", local_epoch(2024, 3, 2, 9, 30), show_time=1)
        e2e.click(e2e.button(editor, "OK"))
        e2e.wait_for(lambda: [t.text for t in read_task_file(board.data_path)] ==
                     ["散歩に行く", "掃除", "牛乳を買う"], "both changes in the file")
        saved = read_task_file(board.data_path)
        assert saved[1] == tasks[1] and saved[2] == added, saved
        time.sleep(0.5)
        assert not e2e.find_all(board.program.app(), role="alert"), "a question was asked"
        edited = Task("散歩に行く", tasks[0].time)
        board.wait_rows([todo_row(edited), todo_row(tasks[1]), todo_row(added)], [])


def test_the_same_text_changed_in_the_window_and_outside_keeps_both_versions():
    tasks = [Task("散歩", local_epoch(2024, 3, 1)), Task("掃除", local_epoch(2024, 3, 3))]
    with Board(PROGRAM, tasks) as board:
        editor = edit_first_task_open(board, tasks)
        # Meanwhile another program (an editor, a file-sync tool) gives the same task another
        # text, putting its whole file in place.
        theirs = board.data_path + ".theirs"
        write_task_file(theirs, [Task("散歩する", tasks[0].time), tasks[1]])
        os.replace(theirs, board.data_path)
        time.sleep(1)
        e2e.click(e2e.button(editor, "OK"))
        # The later change, this window's, stands; the other is kept, excluded.
        e2e.wait_for(lambda: texts_and_states(board.data_path) ==
                     [("散歩に行く", 0), ("掃除", 0), ("散歩する", 2)], "both versions in the file")
        time.sleep(0.5)
        assert not e2e.find_all(board.program.app(), role="alert"), "a question was asked"


def due_texts(board):
    """The texts quonda-cli due lists for the board's list, as the same user."""
    run = subprocess.run([CLI, "due", board.data_path], env=board.env(), capture_output=True,
                         text=True)
    assert run.returncode in (0, 1), run
    return [text for text in ("散歩", "掃除") if text in run.stdout]


def edit_in_editor(board, row, change):
    """訂正 on the row, change(editor) with the editor open, OK; returns once it has gone."""
    board.click_row(board.todo, row)
    e2e.wait_for(lambda: e2e.is_enabled(board.button("訂正")), "訂正 to be enabled")
    # A click, not the accessible press: the press would wait for the modal editor to end.
    e2e.click(board.button("訂正"))
    editor = board.program.window("Text Editor")
    change(editor)
    e2e.click(e2e.button(editor, "OK"))
    e2e.wait_for(lambda: not e2e.is_showing(editor), "the editor to close")


def test_a_date_made_due_and_undue_in_the_editor_is_what_due_lists():
    # Past dates, met first: dates, not due.
    tasks = [Task("散歩", local_epoch(2024, 3, 1)), Task("掃除", local_epoch(2024, 3, 3))]
    with Board(PROGRAM, tasks) as board:
        board.wait_rows([todo_row(t) for t in tasks], [])
        assert due_texts(board) == []

        def change_the_date(editor):
            due = e2e.find(editor, role="check box", name="期限")
            assert not e2e.is_checked(due)
            e2e.set_text(e2e.find(editor, role="text", name="日時"), "2024/03/05 09:00:00")
            e2e.wait_for(lambda: e2e.is_checked(due), "期限 to tick itself")
        edit_in_editor(board, todo_row(tasks[0]), change_the_date)
        moved = Task("散歩", local_epoch(2024, 3, 5, 9, 0))
        e2e.wait_for(lambda: read_task_file(board.data_path)[0].time == moved.time, "the save")
        e2e.wait_for(lambda: due_texts(board) == ["散歩"], "散歩 to be due")

        def untick(editor):
            due = e2e.find(editor, role="check box", name="期限")
            assert e2e.is_checked(due)
            e2e.click(due)
            e2e.wait_for(lambda: not e2e.is_checked(due), "期限 unticked")
        edit_in_editor(board, todo_row(moved), untick)
        e2e.wait_for(lambda: due_texts(board) == [], "散歩 to be a mere date again")
        saved = read_task_file(board.data_path)
        # The date stays as it was given; only what it means changed.
        assert [(t.text, t.time, t.state) for t in saved] == \
            [("散歩", moved.time, 0), ("掃除", tasks[1].time, 0)], saved
        board.wait_rows([todo_row(moved), todo_row(tasks[1])], [])


def test_an_overdue_row_is_described_so_to_a_screen_reader():
    # Past dates met first are mere dates: not due, so not overdue.
    tasks = [Task("散歩", local_epoch(2024, 3, 1)), Task("掃除", local_epoch(2024, 3, 3))]
    with Board(PROGRAM, tasks) as board:
        board.wait_rows([todo_row(t) for t in tasks], [])
        # A date given from a terminal is due, and this one is long past.
        subprocess.run([CLI, "add", board.data_path, "牛乳を買う", "--time", "2024/03/02 09:30:00",
                        "--show-time"], check=True, env=board.env())
        added = Task("牛乳を買う", local_epoch(2024, 3, 2, 9, 30), show_time=1)
        board.wait_rows([todo_row(t) for t in tasks + [added]], [])
        cells = e2e.find_all(board.todo,
                             predicate=lambda a: e2e.role_name(a) in ("list item", "table cell"))
        described = {e2e.name_of(cell): cell.description for cell in cells}
        # The row's text, its accessible name, stays as it is.
        assert described == {todo_row(tasks[0]): "", todo_row(tasks[1]): "",
                             todo_row(added): "期限切れ"}, described


e2e.run_tests(test_a_task_added_by_quonda_cli_appears_in_the_open_window,
              test_a_task_added_while_the_window_edits_another_is_merged_without_a_question,
              test_the_same_text_changed_in_the_window_and_outside_keeps_both_versions,
              test_a_date_made_due_and_undue_in_the_editor_is_what_due_lists,
              test_an_overdue_row_is_described_so_to_a_screen_reader,
              wanted=sys.argv[3:])
