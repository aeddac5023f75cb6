#!/usr/bin/env bash
# Runs a Python end-to-end test on a private display with its own session and accessibility
# buses: run_python.sh <test.py> <program> [arguments for the test...]
set -euo pipefail
test_script=$1
shift
source "$(dirname "$0")/xvfb_session.sh"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0 PYTHONDONTWRITEBYTECODE=1
export PYTHONPATH="$(cd "$(dirname "$0")" && pwd)${PYTHONPATH:+:$PYTHONPATH}"
# Debian's own interpreter, whose packages hold pyatspi, whatever python3 comes first on PATH.
python=/usr/bin/python3
status=0
dbus-run-session --config-file="$QUONDA_SESSION_BUS_CONFIG" -- "$python" "$test_script" "$@" || status=$?
exit $status
