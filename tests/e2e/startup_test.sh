#!/usr/bin/env bash
# The real program starts on a display and shows its main window with the untitled caption.
set -euo pipefail
quonda=$1
source "$(dirname "$0")/xvfb_session.sh"

# Nothing of the machine's own registrations: the system's folders are empty ones of the test.
mkdir -p "$QUONDA_E2E_HOME/system-config" "$QUONDA_E2E_HOME/system-data"
XDG_CONFIG_DIRS=$QUONDA_E2E_HOME/system-config XDG_DATA_DIRS=$QUONDA_E2E_HOME/system-data "$quonda" &
if ! window=$(timeout 20 xdotool search --sync --name '^Quonda - 無題$'); then
  echo "no window captioned 'Quonda - 無題' appeared"
  exit 1
fi
echo "main window $window is up"
