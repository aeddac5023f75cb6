"""The window's sync with a real CalDAV server (Radicale, started here on 127.0.0.1): the list is
linked through ファイル > 同期の設定…, a task changed on the server by another client's raw PUT
shows on the board after 今すぐ同期 and again after the automatic sync, and a task finished on
the board reaches the server. The sync's libraries are loaded only once a list is linked: then,
and at every start on the linked list.

sync_test.py <program> [test name...]: runs the named tests, or all."""

import base64
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import urllib.request

import quonda_e2e as e2e
from quonda_e2e import Board
from quonda_files import Task, local_epoch
from settings_table import SYNC_AFTER_CHANGE, SYNC_EVERY

PROGRAM = sys.argv[1]
USER, PASSWORD = "alice", "wonderland-7"
# The sync after a change comes while the test watches; the periodic one never does, so that
# what 今すぐ同期 shows is its own.
SYNC_SETTINGS = {SYNC_AFTER_CHANGE: "1", SYNC_EVERY: "3600"}


class Radicale:
    """A Radicale of the test's own: a temporary storage folder, a password file, no settings of
    the machine's."""

    def __enter__(self):
        self.dir = tempfile.mkdtemp(prefix="quonda-radicale-")
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            self.port = probe.getsockname()[1]
        users = os.path.join(self.dir, "users")
        # The password on standard input, never on a command line.
        subprocess.run(["htpasswd", "-c", "-i", "-m", users, USER],
                       input=(PASSWORD + "\n").encode(), check=True, capture_output=True)
        config = os.path.join(self.dir, "config")
        with open(config, "w") as f:
            f.write(f"[server]\nhosts = 127.0.0.1:{self.port}\n"
                    f"[auth]\ntype = htpasswd\nhtpasswd_filename = {users}\n"
                    "htpasswd_encryption = md5\ndelay = 0\n"
                    f"[storage]\nfilesystem_folder = {os.path.join(self.dir, 'storage')}\n"
                    "[web]\ntype = none\n[logging]\nlevel = warning\n")
        self.process = subprocess.Popen(["radicale", "-C", config],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def answering():
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=1):
                    return True
            except OSError:
                return False
        e2e.wait_for(answering, "Radicale to answer")
        return self

    def __exit__(self, *exc):
        self.process.kill()
        self.process.wait()
        shutil.rmtree(self.dir, ignore_errors=True)

    @property
    def principal(self):
        return f"http://127.0.0.1:{self.port}/{USER}/"

    def request(self, method, url, body=None, headers=None):
        """Another client's request: (status, headers, body)."""
        auth = base64.b64encode(f"{USER}:{PASSWORD}".encode()).decode()
        request = urllib.request.Request(url, data=body, method=method,
                                         headers={"Authorization": "Basic " + auth,
                                                  **(headers or {})})
        with urllib.request.urlopen(request, timeout=10) as answer:
            return answer.status, answer.headers, answer.read()

    def items(self, collection):
        """{summary: (url, etag, body)} of every item of the collection."""
        _, _, listing = self.request("PROPFIND", collection, b"", {"Depth": "1"})
        found = {}
        for href in re.findall(rb"<[^>]*href>([^<]+\.ics)</", listing):
            url = f"http://127.0.0.1:{self.port}{href.decode()}"
            _, headers, body = self.request("GET", url)
            summary = re.search(rb"\r\nSUMMARY:([^\r]*)", body).group(1).decode()
            found[summary] = (url, headers["ETag"], body)
        return found

    def put(self, url, body, etag=None):
        headers = {"Content-Type": "text/calendar; charset=utf-8"}
        headers.update({"If-Match": etag} if etag else {"If-None-Match": "*"})
        status, _, _ = self.request("PUT", url, body, headers)
        assert status in (201, 204), status


def linked_collection(board):
    """The collection the list is linked to, as the link in the user's folder keeps it."""
    with open(os.path.join(board.config, "Quonda", "sync.ini"), encoding="utf-8") as f:
        return re.search(r"^collection=(.+)$", f.read(), re.M).group(1)


def caption(board):
    return e2e.name_of(board.frame)


# What the sync brings into the process: its module and the libraries only it needs.
SYNC_LIBRARIES = ("quonda-sync.so", "libQt6Network.so", "libical.so", "libqt6keychain.so")


def sync_libraries_loaded(board):
    """Those of SYNC_LIBRARIES mapped into the program's process."""
    with open(f"/proc/{board.program.pid}/maps", encoding="utf-8") as f:
        mapped = {os.path.basename(line.split()[-1]) for line in f if "/" in line}
    return sorted(name for name in SYNC_LIBRARIES if any(m.startswith(name) for m in mapped))


def test_server_changes_reach_the_board_and_a_finished_task_reaches_the_server():
    tasks = [Task("牛乳を買う", local_epoch(2024, 12, 30)), Task("散歩", local_epoch(2024, 12, 31))]
    with Radicale() as server, Board(PROGRAM, tasks, SYNC_SETTINGS) as board:
        assert caption(board).endswith("タスク.qndlst"), caption(board)
        assert sync_libraries_loaded(board) == [], sync_libraries_loaded(board)
        e2e.choose_from_file_menu(board.program, "同期の設定(Y)...")
        dialog = board.program.window("同期の設定")
        e2e.set_text(e2e.find(dialog, role="text", name="サーバーの URL"), server.principal)
        e2e.set_text(e2e.find(dialog, role="text", name="ユーザー名"), USER)
        e2e.find(dialog, role="password text", name="パスワード").queryEditableText() \
            .setTextContents(PASSWORD)
        e2e.click(e2e.button(dialog, "OK"))
        # No secret store in this session: the password lasts this run, and the user is told.
        alert = board.program.wait_alert()
        assert "パスワードを保管できません" in e2e.alert_text(alert), e2e.alert_text(alert)
        e2e.click(e2e.button(alert, "OK"))
        e2e.wait_for(lambda: "(同期 " in caption(board), "the caption to show the sync")
        collection = linked_collection(board)
        assert sorted(server.items(collection)) == ["散歩", "牛乳を買う"]
        assert sync_libraries_loaded(board) == sorted(SYNC_LIBRARIES), sync_libraries_loaded(board)

        # Changed on the server by another client: on the board after 今すぐ同期.
        url, etag, body = server.items(collection)["散歩"]
        server.put(url, body.replace("SUMMARY:散歩".encode(), "SUMMARY:散歩に行く".encode()), etag)
        e2e.choose_from_file_menu(board.program, "今すぐ同期(M)")
        e2e.wait_for(lambda: any(row.endswith("散歩に行く") for row in e2e.rows(board.todo)),
                     "the server's change on the board")

        # New on the server meanwhile, and a task finished here: the automatic sync after the
        # change sends the one and brings the other, with no command.
        server.put(collection.rstrip("/") + "/phone-1.ics",
                   b"BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//phone//EN\r\nBEGIN:VTODO\r\n"
                   b"UID:phone-1\r\nDTSTAMP:20250101T000000Z\r\nSUMMARY:from the phone\r\n"
                   b"END:VTODO\r\nEND:VCALENDAR\r\n")
        e2e.finish_task(board.frame, "牛乳を買う")
        e2e.wait_for(lambda: b"STATUS:COMPLETED" in server.items(collection)["牛乳を買う"][2],
                     "the finished task on the server")
        e2e.wait_for(lambda: any(row.endswith("from the phone") for row in e2e.rows(board.todo)),
                     "the automatic sync to bring the new task")
        assert len(server.items(collection)) == 3
        assert board.close() == 0

        # Started again on the linked list, the program loads the sync at once and syncs.
        server.put(collection.rstrip("/") + "/phone-2.ics",
                   b"BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//phone//EN\r\nBEGIN:VTODO\r\n"
                   b"UID:phone-2\r\nDTSTAMP:20250101T000000Z\r\nSUMMARY:while closed\r\n"
                   b"END:VTODO\r\nEND:VCALENDAR\r\n")
        os.environ["QUONDA_SYNC_PASSWORD"] = PASSWORD
        try:
            board.restart()
        finally:
            del os.environ["QUONDA_SYNC_PASSWORD"]
        e2e.wait_for(lambda: any(row.endswith("while closed") for row in e2e.rows(board.todo)),
                     "the sync at start to bring the task made while the program was closed")
        assert sync_libraries_loaded(board) == sorted(SYNC_LIBRARIES), sync_libraries_loaded(board)
        assert board.close() == 0


if __name__ == "__main__":
    e2e.run_tests(test_server_changes_reach_the_board_and_a_finished_task_reaches_the_server,
                  wanted=sys.argv[2:])
