#!/usr/bin/env python3
"""Screenshots of the Windows build under wine, for a person to look at: the installer's first
page, the board with a few tasks, the item editor and 排除リスト, at scale 1 and at 1.5 (the
prefix's DPI at 144, as Windows' 150 % sets it).

    screenshots.py SETUP.exe OUT_DIR"""

import pathlib
import sys
import time

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "e2e"))
from install_e2e import Wine, wait_for  # noqa: E402
from quonda_files import DONE, EXCLUDED, Task, write_task_file  # noqa: E402


SETUP = pathlib.Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else None


def shoot(wine, out, scale):
    tag = "1x" if scale == 1 else "1.5x"
    if scale != 1:
        wine.run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels",
                  "/t", "REG_DWORD", "/d", str(int(96 * scale)), "/f"])
        wine.run(["wineserver", "-w"])
    setup = wine.start_on_desktop([wine.windows_path(SETUP)])
    wait_for("the installer", lambda: any("Quonda" in n and "セットアップ" in n
                                          for n in wine.window_names()), 60)
    time.sleep(2)
    wine.screenshot(out / f"installer-{tag}.png")
    setup.kill()
    wine.run(["wineserver", "-k"], check=False)
    wine.run(["wine", wine.windows_path(SETUP), "/S"])
    wine.run(["wineserver", "-w"])

    path = out / f"買い物-{tag}.qndlst"
    write_task_file(path, [
        Task("牛乳を買う", 1735606800),
        Task("-週末", 1735693200),
        Task("本を返す（図書館）", 1735779600, show_time=1),
        Task("電池 ×4", 1735520400, state=DONE, done_time=1735606800),
        Task("古い予定", 1735434000, state=EXCLUDED, done_time=1735520400),
    ])
    program = r"C:\users\root\AppData\Local\Programs\Quonda\quonda.exe"
    app = wine.start_on_desktop([program, wine.windows_path(path)])
    wait_for("the board", lambda: any(n.startswith("Quonda - 買い物") for n in wine.window_names()),
             60)
    time.sleep(3)
    wine.screenshot(out / f"board-{tag}.png")

    # The board's own keys: F2 edits the selected task, Ctrl+E shows 排除リスト. A dialog is a
    # window of its own on wine's desktop, which a dump of the whole screen shows black: it is
    # taken by itself.
    # The first open task, at the top of the left list.
    wine.xdotool("mousemove", round(60 * scale), round(60 * scale), "click", 1)
    time.sleep(0.5)
    wine.xdotool("key", "F2")
    wait_for("the editor", lambda: "Text Editor" in wine.window_names(), 20)
    time.sleep(2)
    wine.screenshot(out / f"editor-{tag}.png", window="Text Editor")
    wine.xdotool("key", "Escape")
    wait_for("the editor to close", lambda: "Text Editor" not in wine.window_names(), 20)
    time.sleep(1)
    wine.xdotool("key", "ctrl+e")
    wait_for("排除リスト", lambda: "Dialog" in wine.window_names(), 20)
    time.sleep(2)
    wine.screenshot(out / f"excluded-{tag}.png", window="Dialog")
    wine.xdotool("key", "Escape")
    time.sleep(0.5)
    wine.xdotool("key", "alt+F4")
    time.sleep(2)
    app.kill()
    wine.run(["wineserver", "-k"], check=False)


def main():
    out = pathlib.Path(sys.argv[2]).resolve()
    out.mkdir(parents=True, exist_ok=True)
    for scale in (1, 1.5):
        wine = Wine(out / "wine")
        try:
            wine.start()
            shoot(wine, out, scale)
        finally:
            wine.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
