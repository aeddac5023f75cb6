"""Reminders of the real program through a real notification service: dunst on the test's display
and session bus. dunst's context menu is a script of the test, so that choosing a button of a
notification reaches the program as the service's own ActionInvoked. Tasks come due for real, a
few seconds after the program starts.

remind_test.py <program> <quonda-cli> [test name...]: runs the named tests, or all."""

import json
import os
import re
import subprocess
import sys
import time

import quonda_e2e as e2e
from quonda_e2e import Board, Workspace
from quonda_files import DONE, OPEN, Task, local_epoch, read_task_file, task_file_bytes
from quonda_files import texts_and_states, todo_row
from settings_table import LAST_FILE, REMINDER_TIME, REMINDERS_ON

PROGRAM = sys.argv[1]
CLI = sys.argv[2]
SERVICE = "org.freedesktop.Notifications"
# A line of dunst's context menu: "#終了 (会議の準備) [2,finish]".
MENU_LINE = re.compile(r"#(.*) \((.*)\) \[\d+,(.*)\]")


def stamp(seconds):
    """A moment as quonda-cli's --time takes it."""
    return time.strftime("%Y/%m/%d %H:%M:%S", time.localtime(seconds))


def due_text(seconds):
    return time.strftime("期限 %Y/%m/%d %H:%M", time.localtime(seconds))


def cli(*args, env=None):
    return subprocess.run([CLI, *args], check=True, capture_output=True, text=True,
                          env=env).stdout


def add_task_due_at(path, text, seconds):
    cli("add", path, text, "--time", stamp(seconds), "--show-time")


def list_of_due_tasks(ws, path, tasks):
    """The list made as the user makes it, through quonda-cli add --time, so that every date in
    it is a due date (a file written by hand is met for the first time, and a date already past
    then only dates its task). Finished tasks are finished once added."""
    open_rows = 0
    for task in tasks:
        cli("add", path, task.text, "--time", stamp(task.time),
            *(["--show-time"] if task.show_time else []), env=ws.env())
        open_rows += 1
        if task.state == DONE:
            cli("finish", path, str(open_rows), env=ws.env())
            open_rows -= 1
    return path


def service_on_bus():
    """Whether anything holds the service's name, asked of the bus: a call to the service would
    have the bus start one."""
    reply = subprocess.run(
        ["dbus-send", "--session", "--print-reply=literal", "--dest=org.freedesktop.DBus",
         "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", f"string:{SERVICE}"],
        check=True, capture_output=True, text=True).stdout
    return reply.split()[-1] == "true"


class AskedForTheService:
    """Watches the session bus for a program's question to the notification service (the one
    Qt asks when it starts, which no service answers yet); met once it has been asked."""

    def __init__(self, folder):
        self.log = os.path.join(folder, "asked.log")

    def __enter__(self):
        with open(self.log, "wb") as log:
            self.process = subprocess.Popen(
                ["dbus-monitor", "--session",
                 f"type='method_call',interface='{SERVICE}',member='GetCapabilities'"],
                stdout=log, stderr=subprocess.DEVNULL)
        # dbus-monitor names itself on the bus before it listens.
        e2e.wait_for(lambda: os.path.getsize(self.log) > 0, "dbus-monitor listening")
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait()

    def wait(self):
        e2e.wait_for(lambda: "member=GetCapabilities" in open(self.log, encoding="utf-8").read(),
                     "the program to ask for the notification service")
        # Its answer, that nobody holds the name, comes from the bus at once.
        time.sleep(1)


class Dunst:
    """dunst with settings of its own: a notification stays until it is acted on or closed, and
    the context menu is a script that keeps the lines it is offered and answers with the line of
    the action the test chose."""

    def __init__(self, folder):
        self.offered = os.path.join(folder, "menu-offered")
        self.choice = os.path.join(folder, "menu-choice")
        script = os.path.join(folder, "menu.sh")
        with open(script, "w") as f:
            f.write("#!/bin/sh\n"
                    f"cat >{self.offered}.part && mv {self.offered}.part {self.offered}\n"
                    f'grep -F -m 1 -e "$(cat {self.choice})" {self.offered}\n')
        os.chmod(script, 0o755)
        self.config = os.path.join(folder, "dunstrc")
        with open(self.config, "w") as f:
            f.write(f"[global]\ndmenu = {script}\n")
            for urgency in ("low", "normal", "critical"):
                f.write(f"[urgency_{urgency}]\ntimeout = 0\n")
        self.log = os.path.join(folder, "dunst.log")

    def __enter__(self):
        assert not service_on_bus(), "a notification service is on the bus already"
        with open(self.log, "wb") as log:
            self.process = subprocess.Popen(["dunst", "-config", self.config], stdout=log,
                                            stderr=subprocess.STDOUT)
        e2e.wait_for(service_on_bus, "dunst on the session bus")
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait()

    def ctl(self, *args):
        return subprocess.run(["dunstctl", *args], check=True, capture_output=True,
                              text=True).stdout

    def displayed(self):
        return int(self.ctl("count", "displayed"))

    def history(self):
        """The notifications closed so far, oldest first, as {field: value}."""
        closed = json.loads(self.ctl("history"))["data"][0]
        return sorted(({name: field["data"] for name, field in n.items()} for n in closed),
                      key=lambda n: n["id"])

    def everything_shown(self):
        """Every notification shown so far: those on the screen are closed first, since the
        history holds only closed ones."""
        self.ctl("close-all")
        return self.history()

    def choose(self, action):
        """Opens the context menu, as its shortcut does, and chooses the line of action (the
        name the program gave it: "finish"). Returns the lines offered as (button, summary,
        action)."""
        if os.path.exists(self.offered):
            os.remove(self.offered)
        with open(self.choice, "w") as f:
            f.write(f",{action}]")
        self.ctl("context")
        offered = e2e.wait_for(lambda: os.path.exists(self.offered)
                               and open(self.offered, encoding="utf-8").read(), "the menu")
        return sorted(MENU_LINE.fullmatch(line).groups() for line in offered.splitlines())


def wait_for_reminders(dunst, count, due):
    """Waits until count notifications are on the screen, at most until a while after due."""
    e2e.wait_for(lambda: dunst.displayed() >= count, f"{count} notifications",
                 timeout=max(0, due - time.time()) + e2e.TIMEOUT)
    return time.time()


def start_on(ws, path):
    """The program on the list as the one it had open last; its main window."""
    ws.store({LAST_FILE: path})
    program = ws.start()
    return program, program.main_window()


def edit_menu_item(program, text):
    return program.menu_item(program.menu("編集(E)"), text)


def test_a_task_coming_due_is_told_with_its_buttons_and_finish_finishes_it():
    with Workspace(PROGRAM) as ws, Dunst(ws.root) as dunst:
        path = ws.file("list.qndlst")
        due = int(time.time()) + 8
        add_task_due_at(path, "会議の準備", due)
        add_task_due_at(path, "散歩", due + 3600)
        program, frame = start_on(ws, path)
        todo, did = e2e.lists(frame)
        e2e.wait_for(lambda: len(e2e.rows(todo)) == 2, "the list")
        watched_from = time.time()

        shown = wait_for_reminders(dunst, 1, due)
        # At its second, by the timer: neither early nor on a later look at the clock. How late
        # can be judged only when the test was watching before it came due (a loaded machine
        # may take long to show the window).
        assert due <= shown, shown - due
        if watched_from < due - 1:
            assert shown < due + 5, shown - due
        assert dunst.choose("finish") == [("10分後", "会議の準備", "snooze"),
                                          ("終了", "会議の準備", "finish"),
                                          ("開く", "会議の準備", "default")]
        e2e.wait_for(lambda: [t.state for t in read_task_file(path)] == [DONE, OPEN],
                     "the task finished in the file")
        assert due <= read_task_file(path)[0].done_time <= time.time()
        assert "会議の準備" in cli("list", path, "--done")
        e2e.wait_for(lambda: any(row.endswith("会議の準備") for row in e2e.rows(did)),
                     "the task in the did list")
        # The program took its notification off the screen.
        e2e.wait_for(lambda: dunst.displayed() == 0, "the notification to go")
        [told] = dunst.history()
        assert (told["appname"], told["summary"], told["body"]) == \
            ("Quonda", "会議の準備", due_text(due)), told


def test_tasks_due_while_the_program_was_not_running_are_told_once_in_one_notification():
    now = time.time()
    midnight = local_epoch(*time.localtime(now)[:3])
    if now - midnight < 60:  # "earlier today" needs a little of today
        time.sleep(61 - (now - midnight))
        now = time.time()

    def earlier_today(fifths):
        return int(midnight + (now - midnight) * fifths / 5)

    tasks = [
        Task("昨日の会議", midnight - 3600, show_time=1),
        Task("朝の体操", earlier_today(1), show_time=1),
        # Shows its date only: due at the time set for those, 00:00 here, so first of all.
        Task("請求書", earlier_today(4)),
        Task("済んだ用事", earlier_today(2), show_time=1, state=DONE, done_time=earlier_today(2)),
        Task("昼の電話", earlier_today(2), show_time=1),
        Task("洗濯", earlier_today(3), show_time=1),
        Task("来月の予定", int(now) + 30 * 86400, show_time=1),
    ]
    with Workspace(PROGRAM) as ws, Dunst(ws.root) as dunst:
        ws.store({REMINDER_TIME: "0"})
        path = list_of_due_tasks(ws, ws.file("list.qndlst"), tasks)
        program, frame = start_on(ws, path)
        wait_for_reminders(dunst, 1, now)
        e2e.close_window(e2e.x_window_of(program, e2e.name_of(frame)))
        assert program.wait_exit() == 0
        memory = os.path.join(ws.data, "Quonda", "reminders")
        assert len(os.listdir(memory)) == 1, os.listdir(memory)

        # The second start tells only what is new: a task due a few seconds after it.
        due = int(time.time()) + 6
        add_task_due_at(path, "新しい用事", due)
        program, frame = start_on(ws, path)
        wait_for_reminders(dunst, 2, due)
        told = [(n["summary"], n["body"]) for n in dunst.everything_shown()]
        assert told == [("期限の来たタスクが 4 件あります", "請求書\n朝の体操\n昼の電話\nほか 1 件"),
                        ("新しい用事", due_text(due))], told


def test_open_brings_the_window_up_with_the_task_selected():
    due = int(time.time()) + 8
    tasks = [Task("散歩", local_epoch(2024, 3, 1)), Task("会議の準備", due, show_time=1),
             Task("買い物", local_epoch(2024, 3, 2))]
    with Workspace(PROGRAM) as ws, e2e.WindowManager(), Dunst(ws.root) as dunst:
        path = ws.file("list.qndlst", task_file_bytes(tasks))
        program, frame = start_on(ws, path)
        window = e2e.x_window_of(program, e2e.name_of(frame))
        e2e.xdotool("windowminimize", "--sync", window)
        e2e.wait_for(lambda: not e2e.is_viewable(window), "the window minimized")

        wait_for_reminders(dunst, 1, due)
        dunst.ctl("action", "0")  # a click on the notification
        e2e.wait_for(lambda: e2e.is_viewable(window), "the window to come up")
        for name in ("訂正", "終了"):
            e2e.wait_for(lambda: e2e.is_enabled(e2e.button(frame, name)), f"{name} enabled")
        # Pressed, not clicked: the window manager may still be drawing the window open.
        e2e.press(e2e.button(frame, "終了"))
        e2e.wait_for(lambda: [t.state for t in read_task_file(path)] == [OPEN, DONE, OPEN],
                     "the task of the notification finished")


def test_without_a_notification_service_the_program_works_as_before():
    due = int(time.time()) + 6
    tasks = [Task("会議の準備", due, show_time=1)]
    with Board(PROGRAM, tasks) as board:
        board.wait_rows([todo_row(tasks[0])], [])
        time.sleep(max(0, due + 2 - time.time()))
        assert not service_on_bus(), "the test's bus started a notification service"
        assert board.program.process.poll() is None, "the program ended"
        assert e2e.find_all(board.program.app(), role="alert") == []
        e2e.confirm_editor(board.program, board.frame, "牛乳を買う")
        e2e.wait_for(lambda: texts_and_states(board.data_path) == [("会議の準備", 0),
                                                                   ("牛乳を買う", 0)],
                     "the added task in the file")
        assert board.close() == 0


def test_what_came_due_without_a_notification_service_is_told_once_one_runs():
    """A run without a service counts nothing as told; a service that comes while the program
    runs is used at once, and what came due before it is told then, once; so is what came due
    while the service was away."""
    with Workspace(PROGRAM) as ws:
        path = ws.file("list.qndlst")
        due = int(time.time()) + 4
        add_task_due_at(path, "会議の準備", due)
        program, frame = start_on(ws, path)
        e2e.lists(frame)
        time.sleep(max(0, due + 2 - time.time()))
        e2e.close_window(e2e.x_window_of(program, e2e.name_of(frame)))
        assert program.wait_exit() == 0

        with AskedForTheService(ws.root) as asked:
            program, frame = start_on(ws, path)
            asked.wait()
        with Dunst(ws.root) as dunst:
            wait_for_reminders(dunst, 1, time.time())
            time.sleep(1)
            told = [(n["summary"], n["body"]) for n in dunst.everything_shown()]
            assert told == [("会議の準備", due_text(due))], told

        # The service goes away and a task comes due meanwhile: it waits for the next service.
        later = int(time.time()) + 3
        add_task_due_at(path, "散歩", later)
        time.sleep(max(0, later + 2 - time.time()))
        with Dunst(ws.root) as dunst:
            wait_for_reminders(dunst, 1, time.time())
            time.sleep(1)
            told = [(n["summary"], n["body"]) for n in dunst.everything_shown()]
            assert told == [("散歩", due_text(later))], told
            e2e.close_window(e2e.x_window_of(program, e2e.name_of(frame)))
            assert program.wait_exit() == 0

            # Told is told: the next run with the service repeats nothing.
            program, frame = start_on(ws, path)
            e2e.lists(frame)
            time.sleep(2)
            assert dunst.displayed() == 0 and len(dunst.history()) == 1, dunst.history()
            e2e.close_window(e2e.x_window_of(program, e2e.name_of(frame)))
            assert program.wait_exit() == 0


def test_the_edit_menu_turns_reminders_off_and_on_and_writes_the_login_entry():
    with Workspace(PROGRAM) as ws, Dunst(ws.root) as dunst:
        path = ws.file("list.qndlst")
        due = int(time.time()) + 8
        add_task_due_at(path, "会議の準備", due)
        program, _ = start_on(ws, path)

        reminders = edit_menu_item(program, "リマインダー(M)")
        assert e2e.is_checked(reminders)
        e2e.click(reminders)
        e2e.wait_for(lambda: ws.settings().get(REMINDERS_ON) == "0", "remind/on=0 kept")
        time.sleep(max(0, due + 2 - time.time()))
        assert dunst.displayed() == 0 and dunst.history() == []

        # On again: what came due while they were off stays passed over; the next one is told.
        reminders = edit_menu_item(program, "リマインダー(M)")
        assert not e2e.is_checked(reminders)
        e2e.click(reminders)
        e2e.wait_for(lambda: ws.settings().get(REMINDERS_ON) == "1", "remind/on=1 kept")
        later = int(time.time()) + 4
        add_task_due_at(path, "散歩", later)
        wait_for_reminders(dunst, 1, later)
        told = [n["summary"] for n in dunst.everything_shown()]
        assert told == ["散歩"], told

        entry = os.path.join(ws.config, "autostart", "quonda.desktop")
        login = edit_menu_item(program, "ログイン時に起動(L)")
        assert not e2e.is_checked(login)
        e2e.click(login)
        e2e.wait_for(lambda: os.path.exists(entry), "the autostart entry")
        with open(entry, encoding="utf-8") as f:
            assert f"\nExec={PROGRAM}\n" in f.read()
        login = edit_menu_item(program, "ログイン時に起動(L)")
        assert e2e.is_checked(login)
        e2e.click(login)
        e2e.wait_for(lambda: not os.path.exists(entry), "the autostart entry removed")


e2e.run_tests(
    test_a_task_coming_due_is_told_with_its_buttons_and_finish_finishes_it,
    test_tasks_due_while_the_program_was_not_running_are_told_once_in_one_notification,
    test_open_brings_the_window_up_with_the_task_selected,
    test_without_a_notification_service_the_program_works_as_before,
    test_what_came_due_without_a_notification_service_is_told_once_one_runs,
    test_the_edit_menu_turns_reminders_off_and_on_and_writes_the_login_entry,
    wanted=sys.argv[3:],
)
