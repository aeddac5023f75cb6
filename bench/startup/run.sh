#!/usr/bin/env bash
# Start-up time, exec to first window (painted, and mapped), median of N runs each, on a private Xvfb display with its
# own session bus and empty XDG folders:
#   bench/startup/run.sh [-n N] [--last-file FILE] [label=/path/to/program ...]
# Without programs: the built quonda, the minimal Qt window and the Qt window with one Japanese
# label, measured in the same run, interleaved.
# --last-file stores FILE as the program's last file, so that quonda starts by reading it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BUILD_DIR:-$root/build}
runs=21
last_file=""
while [ $# -gt 0 ]; do
  case $1 in
    -n) runs=$2; shift 2 ;;
    --last-file) last_file=$(realpath "$2"); shift 2 ;;
    *) break ;;
  esac
done
programs=("$@")
[ ${#programs[@]} -gt 0 ] ||
  programs=("quonda=$build/src/quonda" "minimal=$build/bench/startup/minimal_window"
            "japanese=$build/bench/startup/japanese_label_window")

# A program that is not there would only show up as a missing line in the figures.
fail() { echo "bench-startup: $*" >&2; exit 1; }
bench=$build/bench/startup/startup_bench
[ -x "$bench" ] || fail "$bench was not built: the xcb-damage development files are missing" \
  "(scripts/install-deps.sh installs libxcb-damage0-dev; then make build)"
for p in "${programs[@]}"; do
  [ -x "${p#*=}" ] || fail "${p%%=*}: ${p#*=} is missing or not executable (make build)"
done

source "$root/tests/e2e/xvfb_session.sh"
if [ -n "$last_file" ]; then
  settings="$XDG_CONFIG_HOME/VELMORIX Quonda ListUp Program"
  mkdir -p "$settings"
  printf '[data]\nlast=%s\n' "$last_file" >"$settings/Quonda.conf"
fi

json=$QUONDA_E2E_HOME/startup.json
dbus-run-session -- "$bench" \
  --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
  --benchmark_enable_random_interleaving=true \
  --benchmark_out="$json" --benchmark_out_format=json "${programs[@]}" >/dev/null ||
  fail "startup_bench failed (its message is above)"

/usr/bin/python3 - "$json" <<'PY'
import json, sys
medians = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") == "median":
        medians[b["run_name"].split("/iterations")[0]] = (b["real_time"], b["mapped_ms"])
for name, (painted, mapped) in medians.items():
    print(f"median {name}: painted {painted:.1f} ms, mapped {mapped:.1f} ms")
errors = [b["run_name"] for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("error_occurred")]
if errors:
    sys.exit(f"bench-startup: no window from {', '.join(errors)}")
for floor in ("minimal", "japanese"):
    if "quonda" in medians and floor in medians:
        print(f"quonda / {floor}: painted {medians['quonda'][0] / medians[floor][0]:.2f}x, "
              f"mapped {medians['quonda'][1] / medians[floor][1]:.2f}x")
PY
