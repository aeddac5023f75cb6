#!/usr/bin/env bash
# Starts a private Xvfb display for an end-to-end test and stops it on exit.
# Source it; afterwards DISPLAY names the display and QUONDA_E2E_HOME a fresh home folder.
set -euo pipefail

QUONDA_E2E_HOME=$(mktemp -d)
export HOME=$QUONDA_E2E_HOME
export XDG_CONFIG_HOME=$HOME/config XDG_DATA_HOME=$HOME/data XDG_RUNTIME_DIR=$HOME/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 20 display_number <&"$display_fd"
export DISPLAY=":$display_number"

stop_session() {
  local pids
  pids=$(jobs -p)
  [ -n "$pids" ] && kill $pids 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$QUONDA_E2E_HOME"
}
trap stop_session EXIT
