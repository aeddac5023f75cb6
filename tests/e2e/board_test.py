"""The board of the real program, used as a user and a screen reader use it: it reopens the last
file, finishes a task, adds one through the item editor, narrows its lists with the filters, and
keeps its colours, filter words and last file when its window is closed.

board_test.py <program> [test name...]: runs the named tests, or all."""

import os
import subprocess
import sys
import time

import quonda_e2e as e2e
from quonda_e2e import Board
from quonda_files import DONE, EXCLUDED, Task, did_row, local_epoch, read_task_file
from quonda_files import section, todo_row
from settings_table import DONE_COLOUR, FILTER_WORDS, LAST_FILE, OPEN_COLOUR

PROGRAM = sys.argv[1]
SELECTION_BUTTONS = ["終了", "排除", "訂正", "上へ", "下へ", "戻す", "解除"]


def click_scaled(acc):
    """Clicks acc at QT_SCALE_FACTOR=2: the accessibility bus gives the program's own pixels,
    twice as large on the screen."""
    x, y, w, h = (2 * v for v in e2e.extents(acc))
    e2e.xdotool("mousemove", "--sync", x + w // 2, y + h // 2, "click", 1)


def enabled_buttons(board):
    return [name for name in SELECTION_BUTTONS if e2e.is_enabled(board.button(name))]


def test_finish_moves_the_selected_task_to_the_did_list_and_the_file():
    tasks = [
        Task("牛乳を買う", local_epoch(2024, 1, 5, 9, 7), show_time=1),
        Task("Write report", local_epoch(2024, 2, 1), mark=1),
        Task("散歩", local_epoch(2024, 3, 1)),
        Task("洗濯", local_epoch(2024, 3, 2), state=DONE, done_time=local_epoch(2024, 12, 31)),
        Task("古い", local_epoch(2023, 1, 1), state=EXCLUDED, done_time=local_epoch(2023, 2, 1)),
    ]
    with Board(PROGRAM, tasks) as board:
        board.wait_rows([todo_row(t) for t in tasks[:3]], [did_row(tasks[3])])
        assert e2e.is_enabled(board.button("追加")) and e2e.is_enabled(board.button("排除リスト"))
        assert enabled_buttons(board) == [], enabled_buttons(board)

        board.click_row(board.todo, todo_row(tasks[1]))
        e2e.wait_for(lambda: e2e.is_enabled(board.button("終了")), "終了 to be enabled")
        # A middle row may move either way; the did side waits for a did row.
        assert enabled_buttons(board) == ["終了", "排除", "訂正", "上へ", "下へ", "解除"], \
            enabled_buttons(board)

        before = int(time.time())
        e2e.press(board.button("終了"))
        finished = e2e.wait_for(lambda: len(e2e.rows(board.did)) == 2 and read_task_file(
            board.data_path)[1].state == DONE and read_task_file(board.data_path), "the save")
        after = int(time.time())
        assert before <= finished[1].done_time <= after, (before, finished[1].done_time, after)
        expected = list(tasks)
        expected[1] = Task("Write report", tasks[1].time, mark=1, state=DONE,
                           done_time=finished[1].done_time)
        assert finished == expected, finished
        board.wait_rows([todo_row(tasks[0]), todo_row(tasks[2])],
                        [did_row(expected[1]), did_row(tasks[3])])
        assert enabled_buttons(board) == [], enabled_buttons(board)


def test_add_writes_the_task_typed_into_the_item_editor():
    tasks = [Task("散歩", local_epoch(2024, 3, 1))]
    with Board(PROGRAM, tasks) as board:
        board.wait_rows([todo_row(tasks[0])], [])
        before = int(time.time())
        # A click, not the accessible press: the press would wait for the modal editor to end.
        e2e.click(board.button("追加"))
        text = e2e.find(board.program.app(), role="text", name="内容")
        editor = e2e.wait_for(lambda: text.parent, "the editor")
        assert e2e.text_of(text) == ""
        e2e.click(text)
        e2e.type_text("Buy milk")
        e2e.wait_for(lambda: e2e.text_of(text) == "Buy milk", "the typed text")
        # Japanese comes in through the accessibility bus, not through keys that xdotool would
        # have to map in for the moment.
        text.queryEditableText().insertText(0, "牛乳: ", len("牛乳: "))
        e2e.wait_for(lambda: e2e.text_of(text) == "牛乳: Buy milk", "the inserted text")
        e2e.click(e2e.button(editor, "OK"))

        saved = e2e.wait_for(lambda: len(read_task_file(board.data_path)) == 2 and read_task_file(
            board.data_path), "the save")
        after = int(time.time())
        added = saved[1]
        assert before - 1 <= added.time <= after, (before, added.time, after)
        assert added == Task("牛乳: Buy milk", added.time), added
        assert saved[0] == tasks[0], saved
        board.wait_rows([todo_row(tasks[0]), todo_row(added)], [])
        e2e.wait_for(lambda: not e2e.find_all(board.program.app(), role="text", name="内容"),
                     "the editor to close")


def test_ticked_filters_narrow_both_lists():
    tasks = [
        Task("牛乳を買う", local_epoch(2024, 1, 5)),
        Task("パンを買う", local_epoch(2024, 1, 6)),
        Task("-区切り", local_epoch(2024, 1, 7)),
        Task("牛乳の空き瓶", local_epoch(2024, 1, 8), state=DONE, done_time=local_epoch(2024, 2, 1)),
        Task("散歩", local_epoch(2024, 1, 9), state=DONE, done_time=local_epoch(2024, 2, 2)),
    ]
    with Board(PROGRAM, tasks, {FILTER_WORDS[0]: "牛乳"}) as board:
        separator = "--------       -区切り"
        board.wait_rows([todo_row(tasks[0]), todo_row(tasks[1]), separator],
                        [did_row(tasks[3]), did_row(tasks[4])])
        assert e2e.text_of(board.control("text", "フィルター 1 の語")) == "牛乳"

        e2e.click(board.control("check box", "フィルター 1 を使う"))
        board.wait_rows([todo_row(tasks[0])], [did_row(tasks[3])])

        # A second word widens the filter: either word lets a row through.
        e2e.set_text(board.control("text", "フィルター 2 の語"), "パン")
        e2e.click(board.control("check box", "フィルター 2 を使う"))
        board.wait_rows([todo_row(tasks[0]), todo_row(tasks[1])], [did_row(tasks[3])])

        for name in ("フィルター 1 を使う", "フィルター 2 を使う"):
            e2e.click(board.control("check box", name))
        board.wait_rows([todo_row(tasks[0]), todo_row(tasks[1]), separator],
                        [did_row(tasks[3]), did_row(tasks[4])])
        assert read_task_file(board.data_path) == tasks, "filtering wrote the file"


def test_closing_the_window_stores_colours_filter_words_and_the_file():
    tasks = [Task("牛乳を買う", local_epoch(2024, 1, 5)), Task("本を返す", local_epoch(2024, 1, 6))]
    seeded = {OPEN_COLOUR: "13434828", DONE_COLOUR: "16777164",
              FILTER_WORDS[0]: "牛乳", FILTER_WORDS[2]: "本"}
    with Board(PROGRAM, tasks, seeded) as board:
        board.wait_rows([todo_row(t) for t in tasks], [])
        word1 = board.control("text", "フィルター 1 の語")
        e2e.wait_for(lambda: e2e.text_of(word1) == "牛乳", "the stored word")
        # An emptied field keeps its word; a word typed into an unticked pair is kept too.
        e2e.click(word1)
        e2e.key("End", "BackSpace", "BackSpace")
        e2e.wait_for(lambda: e2e.text_of(word1) == "", "the emptied field")
        e2e.set_text(board.control("text", "フィルター 2 の語"), "散歩")
        e2e.click(board.control("check box", "フィルター 1 を使う"))
        board.wait_rows([todo_row(tasks[0])], [])

        assert board.close() == 0
        stored = board.settings()
        assert section(stored, "data") == {LAST_FILE: board.data_path}, stored
        assert section(stored, "color") == {OPEN_COLOUR: "13434828", DONE_COLOUR: "16777164"}, \
            stored
        words = ["牛乳", "散歩", "本", "", "", ""]
        assert section(stored, "filter") == dict(zip(FILTER_WORDS, words)), stored
        assert read_task_file(board.data_path) == tasks

        # The next start shows the same file and the kept words, no box ticked.
        board.restart()
        board.wait_rows([todo_row(t) for t in tasks], [])
        for k, word in ((1, "牛乳"), (2, "散歩"), (3, "本")):
            field = board.control("text", f"フィルター {k} の語")
            e2e.wait_for(lambda: e2e.text_of(field) == word, f"the word of filter {k}")


def test_the_keyboard_moves_a_task_twice_and_enter_opens_the_editor():
    tasks = [Task("一", local_epoch(2024, 1, 5)), Task("二", local_epoch(2024, 1, 6)),
             Task("三", local_epoch(2024, 1, 7))]
    with Board(PROGRAM, tasks) as board:
        board.wait_rows([todo_row(t) for t in tasks], [])
        board.click_row(board.todo, todo_row(tasks[2]))
        up = board.button("上へ")
        e2e.wait_for(lambda: e2e.is_enabled(up), "上へ to be enabled")
        # The mouse on the button, then its key: the focus has come back to the list, so the
        # key reaches the board and not the button that took the click.
        e2e.click(up)
        moved = [tasks[0], tasks[2], tasks[1]]
        e2e.wait_for(lambda: read_task_file(board.data_path) == moved, "the first move saved")
        e2e.key("ctrl+Up")
        moved = [tasks[2], tasks[0], tasks[1]]
        e2e.wait_for(lambda: read_task_file(board.data_path) == moved, "the second move saved")
        board.wait_rows([todo_row(t) for t in moved], [])

        # At the top the task is no longer selected; selected again, Enter edits it.
        board.click_row(board.todo, todo_row(tasks[2]))
        e2e.wait_for(lambda: e2e.is_enabled(board.button("訂正")), "訂正 to be enabled")
        e2e.key("Return")
        editor = board.program.window("Text Editor")
        text = e2e.find(editor, role="text", name="内容")
        assert e2e.text_of(text) == "三", e2e.text_of(text)
        e2e.key("Escape")
        e2e.wait_for(lambda: not e2e.is_showing(editor), "the editor to close")
        assert [t.text for t in read_task_file(board.data_path)] == ["三", "一", "二"]


def test_down_and_ctrl_return_finish_three_tasks_in_a_row():
    """After a finish nothing is selected, but the keyboard stays on the task after it: Down
    selects that one, not the first row."""
    tasks = [Task(text, local_epoch(2024, 1, day)) for day, text in
             enumerate(["一", "二", "三", "四", "五"], start=5)]
    with Board(PROGRAM, tasks) as board:
        board.wait_rows([todo_row(t) for t in tasks], [])
        board.click_row(board.todo, todo_row(tasks[1]))
        e2e.wait_for(lambda: e2e.is_enabled(board.button("終了")), "終了 to be enabled")
        for finished in range(1, 4):
            if finished > 1:
                e2e.key("Down")
                e2e.wait_for(lambda: e2e.is_enabled(board.button("終了")), "a row selected")
            e2e.key("ctrl+Return")
            e2e.wait_for(lambda: [t.state for t in read_task_file(board.data_path)[1:finished + 1]]
                         == [DONE] * finished, f"finish {finished} saved")
            e2e.wait_for(lambda: not e2e.is_enabled(board.button("終了")), "no row selected")
        board.wait_rows([todo_row(tasks[0]), todo_row(tasks[4])],
                        [did_row(t) for t in read_task_file(board.data_path)[1:4]])
        assert [t.state for t in read_task_file(board.data_path)] == \
            [tasks[0].state, DONE, DONE, DONE, tasks[4].state]


def test_the_window_fits_a_screen_at_twice_the_scale_and_finish_can_be_clicked():
    """A 1280 x 1024 screen at QT_SCALE_FACTOR=2 holds 640 x 512 of the program's pixels, less
    than the whole form: the window fits the screen, and the board scrolls rather than piles
    its buttons up."""
    os.environ["QT_SCALE_FACTOR"] = "2"
    tasks = [Task("牛乳を買う", local_epoch(2024, 1, 5))]
    with Board(PROGRAM, tasks) as board:
        board.wait_rows([todo_row(tasks[0])], [])
        window = e2e.x_window_of(board.program, e2e.name_of(board.frame))
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(window)],
                                  capture_output=True, text=True, check=True).stdout
        place = dict(line.split("=") for line in geometry.split())
        x, y, width, height = (int(place[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        assert 0 <= x and 0 <= y and x + width <= 1280 and y + height <= 1024, place

        click_scaled(e2e.find(board.todo, name=todo_row(tasks[0])))
        finish = board.button("終了")
        e2e.wait_for(lambda: e2e.is_enabled(finish), "終了 to be enabled")
        click_scaled(finish)
        e2e.wait_for(lambda: read_task_file(board.data_path)[0].state == DONE, "the save")
        board.wait_rows([], [did_row(read_task_file(board.data_path)[0])])


def test_at_twice_the_scale_under_a_window_manager_the_frame_stays_on_the_screen():
    """At QT_SCALE_FACTOR=2 the screen holds half its pixels of the program's; the window
    manager's frame (its title bar above all) is counted when the window is fitted: the frame
    stays inside the screen, every button of the board can be reached (the form scrolls where
    the screen is smaller than it) and 終了 works."""
    os.environ["QT_SCALE_FACTOR"] = "2"
    screen_width, screen_height = e2e.screen_size()
    tasks = [Task("牛乳を買う", local_epoch(2024, 1, 5))]
    with e2e.WindowManager(), Board(PROGRAM, tasks) as board:
        board.wait_rows([todo_row(tasks[0])], [])
        window = e2e.x_window_of(board.program, e2e.name_of(board.frame))

        def framed_inside():
            frame = e2e.frame_of(window)
            if frame is None:
                return None
            x, y, width, height = frame
            inside = (0 <= x and 0 <= y and x + width <= screen_width
                      and y + height <= screen_height)
            return frame if inside else None
        frame = e2e.wait_for(framed_inside, f"the frame inside {screen_width} x {screen_height}"
                             f" (now {e2e.frame_of(window)})")

        def on_screen(acc):
            x, y, w, h = (2 * v for v in e2e.extents(acc))
            return w > 0 and h > 0 and x >= 0 and y >= 0 and x + w <= screen_width \
                and y + h <= screen_height
        buttons = ["追加", "訂正", "上へ", "下へ", "解除", "終了", "戻す", "排除", "排除リスト"]
        cut = [name for name in buttons if not on_screen(board.button(name))]
        scroll_bars = e2e.find_all(board.frame, role="scroll bar", predicate=e2e.is_showing)
        # The form fits, or what does not show is reached by scrolling.
        assert not cut or scroll_bars, (frame, cut)

        click_scaled(e2e.find(board.todo, name=todo_row(tasks[0])))
        finish = board.button("終了")
        e2e.wait_for(lambda: e2e.is_enabled(finish), "終了 to be enabled")
        assert on_screen(finish), e2e.extents(finish)
        click_scaled(finish)
        e2e.wait_for(lambda: read_task_file(board.data_path)[0].state == DONE, "the save")


def test_ctrl_z_takes_a_finish_back_and_the_excluded_list_brings_a_task_back():
    tasks = [Task("牛乳を買う", local_epoch(2024, 1, 5)), Task("散歩", local_epoch(2024, 1, 6)),
             Task("洗濯", local_epoch(2024, 3, 2), state=DONE, done_time=local_epoch(2024, 12, 31))]
    with Board(PROGRAM, tasks) as board:
        board.wait_rows([todo_row(t) for t in tasks[:2]], [did_row(tasks[2])])
        with open(board.data_path, "rb") as f:
            opening = f.read()
        board.click_row(board.todo, todo_row(tasks[0]))
        e2e.wait_for(lambda: e2e.is_enabled(board.button("終了")), "終了 to be enabled")
        e2e.click(board.button("終了"))
        e2e.wait_for(lambda: read_task_file(board.data_path)[0].state == DONE, "the finish saved")

        e2e.key("ctrl+z")

        def file_bytes():
            with open(board.data_path, "rb") as f:
                return f.read()
        e2e.wait_for(lambda: file_bytes() == opening, "the file as before the finish")
        board.wait_rows([todo_row(t) for t in tasks[:2]], [did_row(tasks[2])])

        # Excluded by mistake, then brought back from the excluded list by a double click.
        board.click_row(board.did, did_row(tasks[2]))
        e2e.wait_for(lambda: e2e.is_enabled(board.button("排除")), "排除 to be enabled")
        e2e.click(board.button("排除"))
        e2e.wait_for(lambda: read_task_file(board.data_path)[2].state == EXCLUDED, "the exclude")
        board.wait_rows([todo_row(t) for t in tasks[:2]], [])
        e2e.click(board.button("排除リスト"))
        dialog = board.program.window("Dialog")
        row = e2e.find(dialog, predicate=lambda a: e2e.role_name(a) == "list item"
                       and e2e.name_of(a).endswith("洗濯"))
        x, y, w, h = e2e.extents(row)
        e2e.xdotool("mousemove", "--sync", x + w // 2, y + h // 2, "click", "--repeat", 2,
                    "--delay", 80, 1)
        e2e.wait_for(lambda: read_task_file(board.data_path) == tasks, "the task brought back")
        e2e.key("Escape")
        e2e.wait_for(lambda: not e2e.is_showing(dialog), "the excluded list to close")
        board.wait_rows([todo_row(t) for t in tasks[:2]], [did_row(tasks[2])])


TESTS = [test_finish_moves_the_selected_task_to_the_did_list_and_the_file,
         test_add_writes_the_task_typed_into_the_item_editor,
         test_ticked_filters_narrow_both_lists,
         test_closing_the_window_stores_colours_filter_words_and_the_file,
         test_the_keyboard_moves_a_task_twice_and_enter_opens_the_editor,
         test_down_and_ctrl_return_finish_three_tasks_in_a_row,
         test_the_window_fits_a_screen_at_twice_the_scale_and_finish_can_be_clicked,
         test_at_twice_the_scale_under_a_window_manager_the_frame_stays_on_the_screen,
         test_ctrl_z_takes_a_finish_back_and_the_excluded_list_brings_a_task_back]

e2e.run_tests(*TESTS, wanted=sys.argv[2:])
