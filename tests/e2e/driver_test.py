"""The end-to-end driver on a window of known contents: windows by caption, buttons, list rows,
enabled states, menus opened and clicked, message boxes, and editing keys typed on the real
display, which the program's key filter leaves to the text field."""

import sys

import quonda_e2e as e2e

FIXTURE = sys.argv[1]


def test_driver_reads_and_operates_a_window():
    program = e2e.Program(FIXTURE)
    try:
        window = program.window("Driver Fixture")
        rows_list = e2e.find(window, role="list", name="一覧")
        assert e2e.rows(rows_list) == ["一行目", "二行目"], e2e.rows(rows_list)
        add = e2e.button(window, "追加")
        assert e2e.is_enabled(add)
        assert not e2e.is_enabled(e2e.button(window, "使えない"))
        e2e.press(add)
        e2e.wait_for(lambda: len(e2e.rows(rows_list)) == 3, "the added row")

        # File > 新規作成 shows a message box, answered by its OK button.
        file_menu = program.menu("ファイル(F)")
        new_item = program.menu_item(file_menu, "新規作成")
        assert not e2e.is_enabled(program.menu_item(file_menu, "最近使ったファイル"))
        e2e.click(new_item)
        alert = program.wait_alert()
        e2e.press(e2e.button(alert, "OK"))
        e2e.wait_for(lambda: not e2e.find_all(program.app(), role="alert"), "the alert to close")

        # Edit commands without a handler are disabled; in the field their keys edit the text.
        edit_menu = program.menu("編集(E)")
        assert not e2e.is_enabled(program.menu_item(edit_menu, "貼り付け"))
        e2e.key("Escape")
        field = e2e.find(window, role="text", name="入力欄")
        e2e.click(field)
        e2e.key("ctrl+a", "ctrl+c", "End", "ctrl+v")
        e2e.wait_for(lambda: e2e.text_of(field) == "secretsecret", "the pasted copy")
        e2e.key("ctrl+a", "ctrl+x")
        e2e.wait_for(lambda: e2e.text_of(field) == "", "the cut")
        e2e.key("shift+Insert")
        e2e.type_text("!")
        e2e.wait_for(lambda: e2e.text_of(field) == "secretsecret!", "the typed text")

        # Help > About opens the modal About box; its OK closes it.
        e2e.click(program.menu_item(program.menu("ヘルプ(H)"), "バージョン情報 Quonda(A)..."))
        about = program.window("バージョン情報 Quonda")
        assert e2e.find(about, name="Quonda, Version 1.0")
        e2e.press(e2e.button(about, "OK"))
        e2e.wait_for(lambda: ("dialog", "バージョン情報 Quonda") not in program.windows(),
                     "the About box to close")

        e2e.click(program.menu_item(program.menu("ファイル(F)"), "アプリケーションの終了(X)"))
        assert program.wait_exit() == 0
    finally:
        program.kill()


e2e.run_tests(test_driver_reads_and_operates_a_window)
