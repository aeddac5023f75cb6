#!/usr/bin/env bash
# --help and --version answer on a terminal without any display, exit 0 and start no window.
set -euo pipefail
quonda=$1
unset DISPLAY WAYLAND_DISPLAY
# A platform that cannot start here: an answer that needed it would abort instead.
export QT_QPA_PLATFORM=xcb

help=$(timeout 10 "$quonda" --help)
case $help in
  "Usage: quonda [FILE]"*) ;;
  *) echo "--help printed:"; echo "$help"; exit 1 ;;
esac
version=$(timeout 10 "$quonda" --version)
[ "$version" = "Quonda 1.0" ] || { echo "--version printed: $version"; exit 1; }
echo "answered without a display"
