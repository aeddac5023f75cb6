"""quonda-cli and the running program on the same list: a task added from a terminal shows in
the window that has the list open, without the user doing anything; and one added while the
window edits another task is merged with the edit, without a question.

cli_follow_test.py <program> <quonda-cli>"""

import subprocess
import sys
import time

import quonda_e2e as e2e
from quonda_e2e import Board
from quonda_files import Task, local_epoch, read_task_file, todo_row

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


def test_a_task_added_while_the_window_edits_another_is_merged_without_a_question():
    tasks = [Task("散歩", local_epoch(2024, 3, 1)), Task("掃除", local_epoch(2024, 3, 3))]
    with Board(PROGRAM, tasks) as board:
        board.wait_rows([todo_row(t) for t in tasks], [])
        board.click_row(board.todo, todo_row(tasks[0]))
        e2e.wait_for(lambda: e2e.is_enabled(board.button("訂正")), "訂正 to be enabled")
        # A click, not the accessible press: the press would wait for the modal editor to end.
        e2e.click(board.button("訂正"))
        text = e2e.find(board.program.app(), role="text", name="内容")
        editor = e2e.wait_for(lambda: text.parent, "the editor")
        text.queryEditableText().insertText(len("散歩"), "に行く", len("に行く"))
        e2e.wait_for(lambda: e2e.text_of(text) == "散歩に行く", "the edited text")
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


e2e.run_tests(test_a_task_added_by_quonda_cli_appears_in_the_open_window,
              test_a_task_added_while_the_window_edits_another_is_merged_without_a_question,
              wanted=sys.argv[3:])
