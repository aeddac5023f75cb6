#!/usr/bin/env bash
# The sync's figures in one run, on a local Radicale and Xandikos, and the window's start-up:
# each a whole process beside its floor, interleaved (bench/sync/figures.py says which).
#   bench/sync/run.sh [--tasks N] [--upload N] [--runs R] [--servers radicale,xandikos]
#                     [--cli PATH] [--build DIR] [--client-cpus L] [--server-cpus L] [--no-startup]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec /usr/bin/python3 "$here/figures.py" "$@"
