#!/usr/bin/env bash
# Start-up time, exec to first window (painted, and mapped), median of N runs each, on a private Xvfb display with its
# own session bus, a notification service (dunst) on it, and empty XDG folders:
#   bench/startup/run.sh [-n N] [--last-file FILE] [--tasks N] [label=/path/to/program ...]
# Without programs: the built quonda, the minimal Qt window and the Qt window with one Japanese
# label, and quonda on one list of --tasks tasks (10,000), some of them due earlier today, with
# its reminders on ("remind-on") and off ("remind-off", remind/on=0), measured in the same run,
# interleaved. remind-on finds the due tasks untold at every start: its reminders' memory
# cannot be kept (a file stands where their folder would be).
# --last-file stores FILE as the program's last file, so that quonda starts by reading it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BUILD_DIR:-$root/build}
runs=21
last_file=""
tasks=10000
while [ $# -gt 0 ]; do
  case $1 in
    -n) runs=$2; shift 2 ;;
    --last-file) last_file=$(realpath "$2"); shift 2 ;;
    --tasks) tasks=$2; shift 2 ;;
    *) break ;;
  esac
done
programs=("$@")
reminders=no
if [ ${#programs[@]} -eq 0 ]; then
  programs=("quonda=$build/src/quonda" "minimal=$build/bench/startup/minimal_window"
            "japanese=$build/bench/startup/japanese_label_window"
            "remind-on=$build/src/quonda" "remind-off=$build/src/quonda")
  reminders=yes
fi

# A program that is not there would only show up as a missing line in the figures.
fail() { echo "bench-startup: $*" >&2; exit 1; }
bench=$build/bench/startup/startup_bench
[ -x "$bench" ] || fail "$bench was not built: the xcb-damage development files are missing" \
  "(scripts/install-deps.sh installs libxcb-damage0-dev; then make build)"
command -v dunst >/dev/null || fail "dunst is missing (scripts/install-deps.sh installs it)"
for p in "${programs[@]}"; do
  [ -x "${p#*=}" ] || fail "${p%%=*}: ${p#*=} is missing or not executable (make build)"
done

source "$root/tests/e2e/xvfb_session.sh"
if [ -n "$last_file" ]; then
  settings="$XDG_CONFIG_HOME/VELMORIX Quonda ListUp Program"
  mkdir -p "$settings"
  printf '[data]\nlast=%s\n' "$last_file" >"$settings/Quonda.conf"
fi

settings_file() { echo "$1/VELMORIX Quonda ListUp Program/Quonda.conf"; }
environments=()
if [ $reminders = yes ]; then
  list=$QUONDA_E2E_HOME/remind.qndlst
  # Open tasks over the last year and the next, every third finished; five due earlier today.
  PYTHONPATH="$root/tests/e2e" /usr/bin/python3 - "$list" "$tasks" <<'PY'
import sys, time
import quonda_files as qf
path, n = sys.argv[1], int(sys.argv[2])
now = int(time.time())
midnight = qf.local_epoch(*time.localtime(now)[:3])
due = [midnight + (now - midnight) * k // 6 for k in range(1, 6)]
tasks = [qf.Task(f"今日の用事 {k}", t, show_time=1) for k, t in enumerate(due)]
for i in range(n - len(tasks)):
    t = now - 365 * 86400 + i * (730 * 86400 // n)
    t = t if t < midnight or t > now else now + 3600
    done = i % 3 == 0 and t < now
    tasks.append(qf.Task(f"タスク {i} の内容", t, i % 2, i % 7 == 0, qf.DONE if done else qf.OPEN,
                         t + 60 if done else 0))
qf.write_task_file(path, tasks)
PY
  for mode in on off; do
    home=$QUONDA_E2E_HOME/remind-$mode
    mkdir -p "$(dirname "$(settings_file "$home/config")")" "$home/data/Quonda"
    printf '[data]\nlast=%s\n\n[remind]\non=%d\n' "$list" "$([ $mode = on ] && echo 1 || echo 0)" \
      >"$(settings_file "$home/config")"
    environments+=("--env=remind-$mode:XDG_CONFIG_HOME=$home/config"
                   "--env=remind-$mode:XDG_DATA_HOME=$home/data")
  done
  : >"$QUONDA_E2E_HOME/remind-on/data/Quonda/reminders"
fi

# dunst as the desktop's notification service, with its defaults; the bench starts once it holds
# the service's name.
: >"$QUONDA_E2E_HOME/dunstrc"
json=$QUONDA_E2E_HOME/startup.json
dbus-run-session --config-file="$QUONDA_SESSION_BUS_CONFIG" -- bash -c '
  dunst -config "$1" >/dev/null 2>&1 &
  for _ in $(seq 200); do
    if dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus \
        /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner \
        string:org.freedesktop.Notifications | grep -q true; then
      shift
      exec "$@"
    fi
    sleep 0.05
  done
  echo "bench-startup: dunst did not come on the session bus" >&2
  exit 1' _ "$QUONDA_E2E_HOME/dunstrc" "$bench" \
  --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
  --benchmark_enable_random_interleaving=true \
  --benchmark_out="$json" --benchmark_out_format=json "${environments[@]}" "${programs[@]}" \
  >/dev/null || fail "startup_bench failed (its message is above)"

/usr/bin/python3 - "$json" <<'PY'
import json, sys
medians, spreads = {}, {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    name = b["run_name"].split("/iterations")[0]
    if b.get("aggregate_name") == "median":
        medians[name] = (b["real_time"], b["mapped_ms"])
    elif b.get("aggregate_name") == "stddev":
        spreads[name] = b["real_time"]
for name, (painted, mapped) in medians.items():
    print(f"median {name}: painted {painted:.1f} ms (sd {spreads.get(name, 0):.1f}), "
          f"mapped {mapped:.1f} ms")
errors = [b["run_name"] for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("error_occurred")]
if errors:
    sys.exit(f"bench-startup: no window from {', '.join(errors)}")
for floor in ("minimal", "japanese"):
    if "quonda" in medians and floor in medians:
        print(f"quonda / {floor}: painted {medians['quonda'][0] / medians[floor][0]:.2f}x, "
              f"mapped {medians['quonda'][1] / medians[floor][1]:.2f}x")
if "remind-on" in medians and "remind-off" in medians:
    on, off = medians["remind-on"], medians["remind-off"]
    print(f"remind-on - remind-off: painted {on[0] - off[0]:+.1f} ms, "
          f"mapped {on[1] - off[1]:+.1f} ms")
PY
