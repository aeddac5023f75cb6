#!/usr/bin/env python3
"""The Windows installer end to end under wine, as a user meets it: a silent install into a fresh
Japanese prefix, a list opened through the .qndlst file type, a task added and finished with the
mouse and keys (xdotool, on wine's own desktop in a private Xvfb), the file's bytes and the
registry checked, then the uninstaller, which must take the program, its file type and its
login entry away and leave the list and the settings.

    install_e2e.py SETUP.exe WORK_DIR [--keep]

WORK_DIR holds the prefix, the locale and screenshots of a failure (failure-*.png)."""

import os
import pathlib
import shutil
import subprocess
import sys
import time

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "e2e"))
from quonda_files import DONE, OPEN, Task, read_task_file, write_task_file  # noqa: E402

CLASSES = r"HKCU\Software\Classes"
UNINSTALL = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quonda"
RUN = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
SETTINGS = r"HKCU\Software\VELMORIX Quonda ListUp Program\Quonda"
DESKTOP = "quonda,1280x1024"

# Where the board's controls are on wine's desktop at scale 1, from the form's dialog units: the
# window opens at the desktop's top left the first time, its client area below the caption and
# the menu. A change of the form or its font moves them; the screenshot of a failure shows where.
ORIGIN = (0, 33)
UNIT = (1.593, 2.70)  # pixels per dialog unit across and down


def at_units(x, y):
    return (round(ORIGIN[0] + x * UNIT[0]), round(ORIGIN[1] + y * UNIT[1]))


ADD_BUTTON = at_units(7 + 16, 226 + 7)
FINISH_BUTTON = at_units(233 + 16, 226 + 7)
FIRST_OPEN_ROW = at_units(7 + 40, 7 + 3)


class Failure(Exception):
    pass


class Wine:
    """A fresh Japanese wine prefix and a private X display with wine's desktop on it."""

    def __init__(self, work):
        self.work = work
        self.env = dict(os.environ)
        prefix = work / "prefix"
        locale = work / "locale"
        if prefix.exists():
            shutil.rmtree(prefix)
        locale.mkdir(parents=True, exist_ok=True)
        if not (locale / "ja_JP.UTF-8").exists():
            subprocess.run(["localedef", "-i", "ja_JP", "-f", "UTF-8", str(locale / "ja_JP.UTF-8")],
                           check=False, stderr=subprocess.DEVNULL)
        self.env.update(WINEPREFIX=str(prefix), WINEARCH="win64", WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=", LOCPATH=str(locale),
                        LANG="ja_JP.UTF-8", LC_ALL="ja_JP.UTF-8")
        self.xvfb = None
        self.display = None

    def start(self):
        for n in range(172, 240):
            if os.path.exists(f"/tmp/.X11-unix/X{n}") or os.path.exists(f"/tmp/.X{n}-lock"):
                continue
            # TrueColor (-cc 4): on Xvfb's default DirectColor visual wine dithers every
            # brush into sixteen colours.
            self.xvfb = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1280x1024x24",
                                          "-cc", "4", "-nolisten", "tcp", "-noreset"],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for _ in range(50):
                if os.path.exists(f"/tmp/.X11-unix/X{n}"):
                    self.display = f":{n}"
                    self.env["DISPLAY"] = self.display
                    break
                time.sleep(0.1)
            if self.display:
                break
        if not self.display:
            raise Failure("no Xvfb display could be started")
        self.run(["wineboot", "--init"])
        fonts = HERE.parent.parent / "scripts" / "wine-jp-fonts.reg"
        self.run(["wine", "regedit", "/S", self.windows_path(fonts)])
        self.run(["wineserver", "-w"])

    def stop(self):
        subprocess.run(["wineserver", "-k"], env=self.env, check=False)
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait()

    def run(self, args, check=True, capture=False):
        result = subprocess.run(args, env=self.env, capture_output=True)
        if check and result.returncode != 0:
            raise Failure(f"{args} ended with {result.returncode}: {result.stderr[-400:]!r}")
        return result

    def start_on_desktop(self, args):
        return subprocess.Popen(["wine", "explorer", f"/desktop={DESKTOP}", *args], env=self.env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    @staticmethod
    def windows_path(path):
        return "Z:" + str(path).replace("/", "\\")

    def user_folder(self, known):
        """A folder of the prefix's user as Linux sees it: AppData/Local, say."""
        users = pathlib.Path(self.env["WINEPREFIX"]) / "drive_c" / "users"
        return users / os.environ.get("USER", "root") / known

    def reg_query(self, key, value=None):
        """The data of value (None: the key's default) under key, or None when either is
        missing. reg writes in the console's code page, 932 here."""
        args = ["wine", "reg", "query", key] + (["/v", value] if value else ["/ve"])
        result = self.run(args, check=False)
        if result.returncode != 0:
            return None
        for line in result.stdout.decode("cp932", "replace").splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) >= 2 and parts[1].startswith("REG_"):
                return parts[2] if len(parts) == 3 else ""
            if len(parts) >= 3 and parts[-2].startswith("REG_"):
                return parts[-1]
        return None

    def key_exists(self, key):
        return self.run(["wine", "reg", "query", key], check=False).returncode == 0

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *map(str, args)], env=self.env, check=True,
                              capture_output=True, text=True).stdout

    def window_names(self):
        found = subprocess.run(["xdotool", "search", "--name", "."], env=self.env,
                               capture_output=True, text=True).stdout.split()
        names = []
        for window in found:
            name = subprocess.run(["xdotool", "getwindowname", window], env=self.env,
                                  capture_output=True, text=True).stdout.strip()
            if name:
                names.append(name)
        return names

    def screenshot(self, path, window=None):
        """The whole screen, or the window of that exact name alone."""
        where = ["-root"]
        if window:
            found = subprocess.run(["xdotool", "search", "--name", f"^{window}$"], env=self.env,
                                   capture_output=True, text=True).stdout.split()
            if not found:
                raise Failure(f"no window {window!r} to take")
            where = ["-id", found[0]]
        dump = subprocess.run(["xwd", *where, "-silent", "-display", self.display],
                              capture_output=True, check=True).stdout
        subprocess.run([sys.executable, str(HERE / "xwd2png.py"), str(path)], input=dump,
                       check=True)


def wait_for(what, probe, timeout=60):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = probe()
        if value:
            return value
        time.sleep(0.25)
    raise Failure(f"waited {timeout}s for {what}")


def expect(what, actual, wanted):
    if actual != wanted:
        raise Failure(f"{what}: {actual!r}, not {wanted!r}")
    print(f"ok: {what}")


def file_tasks(path):
    try:
        return read_task_file(path)
    except (OSError, ValueError, IndexError):
        return None


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    setup = pathlib.Path(sys.argv[1]).resolve()
    work = pathlib.Path(sys.argv[2]).resolve()
    keep = "--keep" in sys.argv
    wine = Wine(work)
    step = "start"
    try:
        wine.start()

        step = "install"
        wine.run(["wine", wine.windows_path(setup), "/S"])
        wine.run(["wineserver", "-w"])
        folder = wine.user_folder("AppData/Local/Programs/Quonda")
        for name in ("quonda.exe", "quonda-cli.exe", "uninstall.exe", "Qt6Core.dll", "qt.conf",
                     "plugins/platforms/qwindows.dll", "translations/qtbase_ja.qm"):
            if not (folder / name).is_file():
                raise Failure(f"the installer left out {name}")
        print("ok: the programs, Qt and its translation are installed for the user")
        program = r"C:\users\%s\AppData\Local\Programs\Quonda\quonda.exe" % os.environ.get(
            "USER", "root")
        expect("the type's program", wine.reg_query(CLASSES + r"\.qndlst"), "Quonda.Document")
        expect("the open command", wine.reg_query(CLASSES + r"\Quonda.Document\shell\open\command"),
               f'"{program}" "%1"')
        expect("the document icon", wine.reg_query(CLASSES + r"\Quonda.Document\DefaultIcon"),
               f'"{program}",-129')
        expect("the uninstaller's entry", wine.reg_query(UNINSTALL, "QuietUninstallString"),
               '"%s" /S' % program.replace("quonda.exe", "uninstall.exe"))
        start_menu = wine.user_folder("AppData/Roaming/Microsoft/Windows/Start Menu/Programs")
        expect("the Start menu entry", (start_menu / "Quonda.lnk").is_file(), True)

        step = "open through the file type"
        lists = work / "リスト"
        lists.mkdir(exist_ok=True)
        path = lists / "仕事.qndlst"
        first = Task("牛乳を買う", 1735606800)
        write_task_file(path, [first])
        # What Explorer runs for a double click: the type's open command with the file for %1.
        # (wine's own ShellExecute reads HKEY_CLASSES_ROOT without the user's classes, so
        # `start` cannot find a per-user type there.)
        command = wine.reg_query(CLASSES + r"\Quonda.Document\shell\open\command")
        words = [w for w in command.split('"') if w.strip()]
        expect("the open command's words", words, [program, "%1"])
        app = wine.start_on_desktop([w.replace("%1", wine.windows_path(path)) for w in words])
        caption = "Quonda - 仕事.qndlst"
        wait_for(f"the window {caption!r}", lambda: caption in wine.window_names())
        print("ok: the list opened through its file type, the caption names it")
        time.sleep(2)  # the first paint, and the registration a second after start

        step = "add a task"
        wine.xdotool("mousemove", *ADD_BUTTON, "click", 1)
        wait_for("the item editor", lambda: "Text Editor" in wine.window_names(), 20)
        time.sleep(0.5)
        wine.xdotool("type", "--delay", 30, "Buy milk")
        wine.xdotool("key", "Return")
        saved = wait_for("the added task in the file",
                         lambda: (tasks := file_tasks(path)) and len(tasks) == 2 and tasks)
        expect("the first task kept", saved[0], first)
        expect("the added task's text and state", (saved[1].text, saved[1].state),
               ("Buy milk", OPEN))

        step = "finish a task"
        wine.xdotool("mousemove", *FIRST_OPEN_ROW, "click", 1)
        time.sleep(0.5)
        wine.xdotool("mousemove", *FINISH_BUTTON, "click", 1)
        finished = wait_for("the finished task in the file",
                            lambda: (tasks := file_tasks(path)) and tasks[0].state == DONE and tasks)
        expect("the finished task's text", finished[0].text, "牛乳を買う")
        if finished[0].done_time <= 0:
            raise Failure(f"the finish has no time: {finished[0]!r}")
        print("ok: the finish is in the file with its time")

        step = "login entry"
        # 編集 > ログイン時に起動, by its keys.
        wine.xdotool("key", "alt+e")
        time.sleep(0.5)
        wine.xdotool("key", "l")
        wait_for("the login entry", lambda: wine.reg_query(RUN, "Quonda") == f'"{program}"', 20)
        print("ok: ログイン時に起動 wrote the Run entry for the installed program")

        step = "close"
        wine.xdotool("key", "alt+F4")
        wait_for("the program to end", lambda: app.poll() is not None or
                 caption not in wine.window_names(), 30)
        wine.run(["wineserver", "-w"])
        recent = wine.reg_query(SETTINGS + r"\Recent File List", "File1")
        expect("the recent file, in Windows' form", recent,
               wine.windows_path(path))

        step = "uninstall"
        wine.run(["wine", program.replace("quonda.exe", "uninstall.exe"), "/S"])
        wine.run(["wineserver", "-w"])
        wait_for("the uninstaller to remove the folder", lambda: not folder.exists(), 30)
        print("ok: the program's folder is gone")
        expect("the document type", wine.key_exists(CLASSES + r"\Quonda.Document"), False)
        expect("the extension", wine.key_exists(CLASSES + r"\.qndlst"), False)
        expect("the uninstaller's entry", wine.key_exists(UNINSTALL), False)
        expect("the login entry", wine.reg_query(RUN, "Quonda"), None)
        expect("the Start menu entry", (start_menu / "Quonda.lnk").exists(), False)
        expect("the user's list", file_tasks(path), finished)
        expect("the user's settings", wine.key_exists(SETTINGS), True)
        print("PASS")
        return 0
    except Failure as failure:
        shot = work / f"failure-{step.replace(' ', '-')}.png"
        try:
            wine.screenshot(shot)
        except Exception:  # noqa: BLE001 - the failure matters, not its picture
            shot = None
        print(f"FAIL at {step}: {failure}" + (f" (screen: {shot})" if shot else ""))
        return 1
    finally:
        if not keep:
            wine.stop()


if __name__ == "__main__":
    sys.exit(main())
