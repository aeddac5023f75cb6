#!/bin/bash
# A real notification service for a test: a private Xvfb display, a private session bus and
# dunst on them, with a dmenu that answers dunst's action menu from a file the test writes.
# Prints "address=<bus address>", "home=<its folder>" and "ready", then runs until its standard
# input closes, and takes everything down with it.
set -euo pipefail

home=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; wait 2>/dev/null; rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS

exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -noreset -nolisten tcp -screen 0 1024x768x24 >/dev/null 2>&1 &
read -r -t 20 display_number <&"$display_fd"
export DISPLAY=":$display_number"

dbus-daemon --session --nofork --nopidfile --print-address=1 >"$home/address" 2>/dev/null &
for _ in $(seq 200); do [ -s "$home/address" ] && break; sleep 0.05; done
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$home/address")
export DBUS_SESSION_BUS_ADDRESS

# dunst's action menu: what it offers is kept in menu, and the line holding the text in choice
# is chosen.
cat >"$home/dmenu" <<'MENU'
#!/bin/bash
cat >"$(dirname "$0")/menu"
grep -m 1 -F -- "$(cat "$(dirname "$0")/choice")" "$(dirname "$0")/menu" || true
MENU
chmod +x "$home/dmenu"
: >"$home/choice"
cat >"$home/dunstrc" <<CONF
[global]
dmenu = $home/dmenu
# As most desktops' services do: the body may hold markup, which the program must escape.
markup = full
CONF
dunst -config "$home/dunstrc" >"$home/dunst.log" 2>&1 &
# Asked of the bus, not of the service: a call to the service before dunst holds its name has
# the bus start another dunst, with the machine's settings, which races this one for the name.
has_service() {
  dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications | grep -q true
}
for _ in $(seq 200); do has_service && break; sleep 0.05; done
has_service || { echo "dunst did not come on the bus: $(cat "$home/dunst.log")" >&2; exit 1; }

echo "address=$DBUS_SESSION_BUS_ADDRESS"
echo "home=$home"
echo ready
cat >/dev/null
