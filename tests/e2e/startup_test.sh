#!/usr/bin/env bash
# The real program starts on a display and shows its main window with the untitled caption.
set -euo pipefail
quonda=$1
source "$(dirname "$0")/xvfb_session.sh"

"$quonda" &
if ! window=$(timeout 20 xdotool search --sync --name '^Quonda - 無題$'); then
  echo "no window captioned 'Quonda - 無題' appeared"
  exit 1
fi
echo "main window $window is up"
