#!/usr/bin/env python3
"""Start-up under wine, exec to first window: the installed quonda.exe on a list of --tasks tasks
(10,000) against the minimal Qt window from the same folder (the same Qt DLLs and plugins),
interleaved in one run, in a fresh Japanese prefix on a private Xvfb display. Prints min, median
and max of each and the median of the pairwise ratios.

    startup.py SETUP.exe MINIMAL_WINDOW.exe WORK_DIR [-n RUNS] [--tasks N]"""

import argparse
import pathlib
import shutil
import statistics
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "windows"))
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
from install_e2e import Wine  # noqa: E402
from quonda_files import DONE, Task, write_task_file  # noqa: E402


def big_list(path, count):
    base = 1735606800
    tasks = [Task(f"タスク {i} の内容", base + i * 600, show_time=i % 3 == 0,
                  state=DONE if i % 4 == 0 else 0, done_time=base + i * 600 if i % 4 == 0 else 0)
             for i in range(count)]
    write_task_file(path, tasks)


def time_to_window(wine, args, name, timeout=60):
    """Seconds from exec to the first visible window named name; the program is killed then."""
    start = time.monotonic()
    program = subprocess.Popen(["wine", *args], env=wine.env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        while time.monotonic() - start < timeout:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                                   env=wine.env, capture_output=True, text=True).stdout.split()
            if found:
                return time.monotonic() - start
            time.sleep(0.005)
        raise SystemExit(f"no window {name!r} in {timeout}s")
    finally:
        program.kill()
        program.wait()
        # The next start must not find this one's window.
        while subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                             env=wine.env, capture_output=True, text=True).stdout.split():
            time.sleep(0.01)


def figures(label, values):
    return (f"{label:<22} min {min(values):6.3f} s  median {statistics.median(values):6.3f} s  "
            f"max {max(values):6.3f} s  ({len(values)} runs)")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("setup")
    parser.add_argument("minimal")
    parser.add_argument("work")
    parser.add_argument("-n", type=int, default=11)
    parser.add_argument("--tasks", type=int, default=10000)
    options = parser.parse_args()
    work = pathlib.Path(options.work).resolve()
    wine = Wine(work)
    try:
        wine.start()
        wine.run(["wine", wine.windows_path(pathlib.Path(options.setup).resolve()), "/S"])
        wine.run(["wineserver", "-w"])
        folder = wine.user_folder("AppData/Local/Programs/Quonda")
        shutil.copy(options.minimal, folder / "minimal_window.exe")
        listing = work / "big.qndlst"
        big_list(listing, options.tasks)
        wine.run(["wineserver", "-p60"])  # one server for the whole run
        quonda = [wine.windows_path(folder / "quonda.exe"), wine.windows_path(listing)]
        minimal = [wine.windows_path(folder / "minimal_window.exe")]
        # Once each, not counted: the first start of a prefix loads everything from disk.
        time_to_window(wine, quonda, "^Quonda - big")
        time_to_window(wine, minimal, "^minimal_window$")
        ours, theirs = [], []
        for _ in range(options.n):
            ours.append(time_to_window(wine, quonda, "^Quonda - big"))
            theirs.append(time_to_window(wine, minimal, "^minimal_window$"))
        print(f"start-up under wine, exec to first window, {options.tasks} tasks")
        print(figures(f"quonda ({options.tasks} tasks)", ours))
        print(figures("minimal Qt window", theirs))
        ratios = [a / b for a, b in zip(ours, theirs)]
        print(f"ratio quonda/minimal    median {statistics.median(ratios):.2f} "
              f"(min {min(ratios):.2f}, max {max(ratios):.2f})")
    finally:
        wine.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
