"""quonda-cli and the running program on the same list: a task added from a terminal shows in
the window that has the list open, without the user doing anything.

cli_follow_test.py <program> <quonda-cli>"""

import subprocess
import sys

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


e2e.run_tests(test_a_task_added_by_quonda_cli_appears_in_the_open_window)
