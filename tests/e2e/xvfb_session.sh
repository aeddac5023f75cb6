#!/usr/bin/env bash
# Starts a private Xvfb display for an end-to-end test and stops it on exit.
# Source it; afterwards DISPLAY names the display, QUONDA_E2E_HOME a fresh home folder with its
# own XDG folders and QUONDA_SESSION_BUS_CONFIG a session bus for dbus-run-session --config-file. The display keeps running between clients (-noreset: a display that
# resets refuses clients for a moment after its last one leaves) and answers before this returns.
set -euo pipefail

QUONDA_E2E_HOME=$(mktemp -d)
export HOME=$QUONDA_E2E_HOME
export XDG_CONFIG_HOME=$HOME/config XDG_DATA_HOME=$HOME/data XDG_RUNTIME_DIR=$HOME/runtime
export XDG_CACHE_HOME=$HOME/cache
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$XDG_CACHE_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM XDG_CURRENT_DESKTOP AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS

# The session bus starts the accessibility bus on demand and nothing else of the machine's: a
# service that a program asks for (a notification daemon, a secret store) is there only when the
# test starts it, never brought in by the bus with the machine's settings.
bus_dir=$QUONDA_E2E_HOME/session-bus
mkdir -p "$bus_dir/services"
ln -s /usr/share/dbus-1/services/org.a11y.Bus.service "$bus_dir/services/"
export QUONDA_SESSION_BUS_CONFIG=$bus_dir/session.conf
cat >"$QUONDA_SESSION_BUS_CONFIG" <<END
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:dir=$bus_dir</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$bus_dir/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
END

exec {display_fd}<> <(:)
# QUONDA_XVFB_SCREEN: the screen's width x height x depth, for a test of another screen.
Xvfb -displayfd "$display_fd" -noreset -screen 0 "${QUONDA_XVFB_SCREEN:-1280x1024x24}" -nolisten tcp \
  >/dev/null 2>&1 &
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

for _ in $(seq 200); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.05
done
xdpyinfo >/dev/null 2>&1 || { echo "Xvfb on $DISPLAY does not answer"; exit 1; }
