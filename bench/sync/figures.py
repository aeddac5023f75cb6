#!/usr/bin/env python3
"""The sync's figures, each a whole quonda-cli process timed beside its floor in the same run.

On each server (Radicale and Xandikos, both local, on 127.0.0.1), at --tasks tasks:
  first sync   an empty list's first sync from a collection another device filled,
               against one calendar-query with all data (curl);
  link         a device that holds the same tasks (its record and link lost) linking to it,
               against the same query; it must write nothing, here or there;
  unchanged    a sync with nothing changed, against a bare sync-collection REPORT with the
               current token (curl);
  upload       the first sync of a list of --upload tasks into a new collection, against the
               same items sent by PUT one at a time on one kept-alive connection (python).
Then the start-up of the window program on 10,000 tasks against the Japanese-label window
(bench/startup/run.sh), unless --no-startup.

The two programs of a figure run in turn, A B A B ..., after one warm-up each; the figure is the
median of each with its range and the median of the ratios pair by pair. The client and the
server are pinned to processors of their own (--client-cpus, --server-cpus).

The collection of the first three figures is written into the server's storage before it
starts, as another device's uploads would have left it (uploads of 10,000 items one by one would
take minutes on either server); Radicale reads every item once to build its cache before
anything is timed.
"""
import argparse
import base64
import http.client
import json
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import quonda_files as qf  # noqa: E402

USER, PASSWORD = "alice", "bench"
QUERY = ('<?xml version="1.0"?><C:calendar-query xmlns:D="DAV:" '
         'xmlns:C="urn:ietf:params:xml:ns:caldav"><D:prop><D:getetag/><C:calendar-data/>'
         '</D:prop><C:filter><C:comp-filter name="VCALENDAR"><C:comp-filter name="VTODO"/>'
         '</C:comp-filter></C:filter></C:calendar-query>')
SYNC_REPORT = ('<?xml version="1.0"?><sync-collection xmlns="DAV:"><sync-token>{}</sync-token>'
               '<sync-level>1</sync-level><prop><getetag/></prop></sync-collection>')
MKCOL = ('<?xml version="1.0"?><mkcol xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">'
         '<set><prop><resourcetype><collection/><C:calendar/></resourcetype>'
         '<C:supported-calendar-component-set><C:comp name="VTODO"/>'
         '</C:supported-calendar-component-set></prop></set></mkcol>')


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Server:
    """One server on its own storage, with a collection 'bench' of n tasks written in."""

    def __init__(self, kind, work, n, cpus):
        self.kind, self.port = kind, free_port()
        self.base = f"http://127.0.0.1:{self.port}"
        storage = os.path.join(work, "storage")
        if kind == "radicale":
            self.home_path = f"/{USER}/"
            folder = os.path.join(storage, "collection-root", USER, "bench")
        else:
            self.home_path = f"/{USER}/calendars/"
            folder = os.path.join(storage, USER, "calendars", "bench")
        self.collection = self.base + self.home_path + "bench/"
        os.makedirs(folder)
        self.seed(folder, n)
        log = open(os.path.join(work, "server.log"), "w")
        if kind == "radicale":
            conf = os.path.join(work, "radicale.conf")
            with open(conf, "w") as f:
                f.write(f"[server]\nhosts = 127.0.0.1:{self.port}\n[auth]\ntype = none\n"
                        f"[storage]\nfilesystem_folder = {storage}\n[web]\ntype = none\n"
                        "[logging]\nlevel = warning\n")
            command = ["radicale", "-C", conf]
            self.version = "Radicale " + subprocess.run(
                ["radicale", "--version"], capture_output=True, text=True).stdout.strip()
        else:
            git = ["git", "-C", folder]
            subprocess.run(git + ["init", "-q"], check=True)
            subprocess.run(git + ["add", "-A"], check=True)
            subprocess.run(git + ["-c", "user.name=bench", "-c", "user.email=bench@localhost",
                                  "commit", "-qm", "seed"], check=True)
            command = ["xandikos", "--directory", storage, "--listen-address", "127.0.0.1",
                       "--port", str(self.port), "--current-user-principal", f"/{USER}/",
                       "--defaults"]
            answer = subprocess.run(["xandikos", "--version"], capture_output=True, text=True)
            self.version = "Xandikos " + (answer.stdout + answer.stderr).strip().splitlines()[-1]
        self.process = subprocess.Popen(["taskset", "-c", cpus] + command, stdout=log,
                                        stderr=subprocess.STDOUT)
        for _ in range(200):
            if subprocess.run(["curl", "-s", "-o", "/dev/null", self.base + "/"]).returncode == 0:
                break
            time.sleep(0.1)
        else:
            sys.exit(f"figures: {kind} did not answer")
        # Radicale's first look at items it did not write itself builds its cache: not the
        # client's.
        self.curl("PROPFIND", self.collection, headers=["Depth: 1"])

    def seed(self, folder, n):
        if self.kind == "radicale":
            with open(os.path.join(folder, ".Radicale.props"), "w") as f:
                json.dump({"tag": "VCALENDAR", "D:displayname": "bench",
                           "C:supported-calendar-component-set": "VTODO"}, f)
        else:
            with open(os.path.join(folder, ".xandikos"), "w") as f:
                f.write("[DEFAULT]\ntype = calendar\ndisplayname = bench\n")
        # As another client writes them: every tenth finished, every third date-only, texts
        # in Japanese.
        for i in range(n):
            due = (f"DUE;VALUE=DATE:2025{1 + i % 12:02d}{1 + i % 28:02d}" if i % 3 == 0 else
                   f"DUE:2025{1 + i % 12:02d}{1 + i % 28:02d}T{i % 24:02d}0000")
            lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//bench//EN", "BEGIN:VTODO",
                     f"UID:bench-{i}", "DTSTAMP:20250101T000000Z", f"SUMMARY:タスク {i} の内容",
                     due, "STATUS:COMPLETED" if i % 10 == 0 else "STATUS:NEEDS-ACTION",
                     "END:VTODO", "END:VCALENDAR", ""]
            with open(os.path.join(folder, f"{i}.ics"), "w", newline="") as f:
                f.write("\r\n".join(lines))

    def curl_command(self, verb, url, body=None, headers=()):
        command = ["curl", "-s", "-o", "/dev/null", "--fail", "-u", f"{USER}:{PASSWORD}",
                   "-X", verb]
        for h in headers:
            command += ["-H", h]
        if body is not None:
            command += ["-H", "Content-Type: application/xml", "--data-binary", body]
        return command + [url]

    def curl(self, verb, url, body=None, headers=()):
        command = self.curl_command(verb, url, body, headers)
        command[command.index("/dev/null")] = "-"
        return subprocess.run(command, capture_output=True, text=True, check=True).stdout

    def sync_token(self):
        answer = self.curl("REPORT", self.collection, SYNC_REPORT.format(""), ["Depth: 1"])
        token = answer.split("sync-token>")[-2] if "sync-token>" in answer else ""
        return token.rsplit("<", 1)[0] if token else ""

    def stop(self):
        self.process.terminate()
        self.process.wait()


def timed(command, env, out):
    start = time.perf_counter()
    done = subprocess.run(command, env=env, stdout=out, stderr=subprocess.STDOUT)
    took = time.perf_counter() - start
    if done.returncode != 0:
        out.flush()
        sys.exit(f"figures: {' '.join(command)} ended with {done.returncode} "
                 f"(its output: {out.name})")
    return took


def pair(label, a, b, runs, env, work, prepare=None):
    """Times a and b in turn, after one warm-up each; prepare() runs before every run of a."""
    log = open(os.path.join(work, label.replace(" ", "-") + ".log"), "w")
    times_a, times_b = [], []
    for k in range(runs + 1):
        if prepare:
            prepare()
        ta = timed(a(k) if callable(a) else a, env, log)
        tb = timed(b(k) if callable(b) else b, env, log)
        if k > 0:
            times_a.append(ta)
            times_b.append(tb)
    ratios = [x / y for x, y in zip(times_a, times_b)]
    return {"label": label, "a": times_a, "b": times_b, "ratios": ratios}


def span(values, unit=1000.0, digits=0):
    f = f"{{:.{digits}f}}"
    return (f"{f.format(statistics.median(values) * unit)} "
            f"[{f.format(min(values) * unit)}-{f.format(max(values) * unit)}]")


def write_list(path, n):
    # As bench/sync/run.sh's: open tasks a minute apart, every tenth finished, every third
    # with its time shown, every seventh marked.
    t0 = 1735603200
    qf.write_task_file(path, [qf.Task(f"タスク {i} の内容", t0 + 60 * i, i % 3 == 0, i % 7 == 0,
                                      qf.DONE if i % 10 == 0 else qf.OPEN,
                                      t0 + 60 * i + 30 if i % 10 == 0 else 0)
                              for i in range(n)])


def server_figures(kind, args, work):
    home = os.path.join(work, kind)
    os.makedirs(home)
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_DATA_HOME=os.path.join(home, "data"), TZ="Asia/Tokyo",
               QUONDA_SYNC_PASSWORD=PASSWORD)
    server = Server(kind, home, args.tasks, args.server_cpus)
    cli = ["taskset", "-c", args.client_cpus, args.cli]
    lst = os.path.join(home, "list.qndlst")
    empty, copy = os.path.join(home, "empty.qndlst"), os.path.join(home, "copy.qndlst")
    qf.write_task_file(empty, [])

    def fresh_from(source):
        def prepare():
            for d in ("config", "data"):
                shutil.rmtree(os.path.join(home, d), ignore_errors=True)
            shutil.copyfile(source, lst)
        return prepare

    link = cli + ["sync", lst, "--url", server.base + "/", "--user", USER,
                  "--collection", "bench"]
    query = server.curl_command("REPORT", server.collection, QUERY, ["Depth: 1"])
    figures = []
    print(f"== {kind}: {server.version}, {args.tasks} tasks, {args.runs} runs", flush=True)
    try:
        figures.append(pair("first sync", link, query, args.runs, env, home, fresh_from(empty)))
        shutil.copyfile(lst, copy)
        # The copy's device links: nothing to write on either side.
        token = server.sync_token()
        figures.append(pair("link", link, query, args.runs, env, home, fresh_from(copy)))
        with open(lst, "rb") as a, open(copy, "rb") as b:
            unchanged_file = a.read() == b.read()
        unchanged_server = server.sync_token() == token
        figures[-1]["note"] = ("0 writes" if unchanged_file and unchanged_server else
                               ", ".join(what for what, changed in (
                                   ("the list file changed", not unchanged_file),
                                   ("the server changed", not unchanged_server)) if changed))
        token = server.sync_token()
        figures.append(pair("unchanged", cli + ["sync", lst], server.curl_command(
            "REPORT", server.collection, SYNC_REPORT.format(token), ["Depth: 1"]),
            args.runs, env, home))

        # The first upload: a list of its own into a new collection each run, against the same
        # items sent one at a time into a new collection of their own.
        upload = os.path.join(home, "upload.qndlst")
        write_list(upload, args.upload)
        items_file = os.path.join(home, "upload.ics")
        subprocess.run([args.cli, "export", upload, "--format", "ics", "--output", items_file],
                       env=env, check=True, stdout=subprocess.DEVNULL)
        floor = ["taskset", "-c", args.client_cpus, sys.executable, os.path.abspath(__file__),
                 "--put-one-at-a-time", items_file, server.base + server.home_path]
        figures.append(pair(
            f"upload {args.upload}",
            lambda k: cli + ["sync", lst, "--url", server.base + "/", "--user", USER,
                             "--collection", f"up-{k}"],
            lambda k: floor + [f"floor-{k}"], args.runs, env, home, fresh_from(upload)))
    finally:
        server.stop()
    return figures


def put_one_at_a_time(items_file, home, name):
    """The floor of an upload: MKCOL, then each item by PUT, one at a time, one connection."""
    data = open(items_file, "rb").read().decode()
    head, _, rest = data.partition("BEGIN:VTODO")
    items = ("BEGIN:VTODO" + rest).split("BEGIN:VTODO")[1:]
    auth = {"Authorization": "Basic " + base64.b64encode(f"{USER}:{PASSWORD}".encode()).decode()}
    url = http.client.urlsplit(home)
    conn = http.client.HTTPConnection(url.hostname, url.port)
    conn.request("MKCOL", f"{url.path}{name}/", body=MKCOL.encode(),
                 headers=dict(auth, **{"Content-Type": "application/xml"}))
    answer = conn.getresponse()
    answer.read()
    if answer.status not in (200, 201):
        sys.exit(f"MKCOL: {answer.status}")
    for i, item in enumerate(items):
        body = (head + "BEGIN:VTODO" + item.replace("END:VCALENDAR", "").rstrip() +
                "\r\nEND:VCALENDAR\r\n")
        conn.request("PUT", f"{url.path}{name}/{i}.ics", body=body.encode(),
                     headers=dict(auth, **{"Content-Type": "text/calendar; charset=utf-8",
                                           "If-None-Match": "*"}))
        answer = conn.getresponse()
        answer.read()
        if answer.status not in (201, 204):
            sys.exit(f"PUT {i}: {answer.status}")


def startup_figures(args):
    print("== start-up", flush=True)
    # The servers are gone by now: their processors too, for the display and the program.
    run = subprocess.run(["taskset", "-c", f"{args.client_cpus},{args.server_cpus}",
                          os.path.join(ROOT, "bench", "startup", "run.sh"), "-n", "21"],
                         capture_output=True, text=True, env=dict(os.environ, BUILD_DIR=args.build))
    if run.returncode != 0:
        sys.exit("figures: bench/startup/run.sh failed:\n" + run.stdout + run.stderr)
    medians = {}
    for line in run.stdout.splitlines():
        if line.startswith("median "):
            name, rest = line[len("median "):].split(":", 1)
            medians[name] = float(rest.split("painted")[1].split("ms")[0])
    return medians, run.stdout


def main():
    cpus = sorted(os.sched_getaffinity(0))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tasks", type=int, default=10000)
    parser.add_argument("--upload", type=int, default=500)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--servers", default="radicale,xandikos")
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--cli")
    parser.add_argument("--client-cpus", default=",".join(map(str, cpus[-4:-2] or cpus)))
    parser.add_argument("--server-cpus", default=",".join(map(str, cpus[-2:])))
    parser.add_argument("--no-startup", action="store_true")
    parser.add_argument("--put-one-at-a-time", nargs=3, metavar=("ITEMS", "HOME", "NAME"),
                        help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.put_one_at_a_time:
        put_one_at_a_time(*args.put_one_at_a_time)
        return
    args.build = os.path.abspath(args.build)
    args.cli = os.path.abspath(args.cli or os.path.join(args.build, "src", "cli", "quonda-cli"))
    work = tempfile.mkdtemp(prefix="quonda-figures-")
    table = []
    try:
        for kind in args.servers.split(","):
            for f in server_figures(kind, args, work):
                table.append((kind, f))
                print(f"  {f['label']:<12} quonda-cli {span(f['a'])} ms, floor {span(f['b'])} ms,"
                      f" ratio {span(f['ratios'], 1, 2)}x {f.get('note', '')}", flush=True)
        startup = None if args.no_startup else startup_figures(args)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    floors = {"first sync": "one calendar-query with all data",
              "link": "the same calendar-query",
              "unchanged": "a bare sync-collection REPORT",
              "upload": "PUTs one at a time, one connection"}
    goals = {"first sync": 2.0, "link": 2.0, "unchanged": 2.0, "upload": 1.1}
    print("\n| server | figure | quonda-cli ms | floor | floor ms | ratio (median [range]) | goal |")
    print("|---|---|---|---|---|---|---|")
    for kind, f in table:
        key = f["label"].split()[0] if f["label"].startswith("upload") else f["label"]
        print(f"| {kind} | {f['label']}{' (' + f['note'] + ')' if 'note' in f else ''} | "
              f"{span(f['a'])} | {floors[key]} | {span(f['b'])} | {span(f['ratios'], 1, 2)} | "
              f"<= {goals[key]}x |")
    if startup:
        medians, _ = startup
        on_list, floor = medians.get("remind-off"), medians.get("japanese")
        if on_list and floor:
            print(f"| - | start-up painted, 10,000 tasks | {on_list:.1f} | Japanese-label window "
                  f"| {floor:.1f} | {on_list / floor:.2f} | <= 1.3x |")


if __name__ == "__main__":
    main()
