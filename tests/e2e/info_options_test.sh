#!/usr/bin/env bash
# --help and --version answer on a terminal without any display, exit 0 and start no window; an
# unknown option is reported on standard error with exit status 2.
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
set +e
out=$(timeout 10 "$quonda" --bogus 2>"${TMPDIR:-/tmp}/quonda-unknown-option.$$")
status=$?
set -e
err=$(cat "${TMPDIR:-/tmp}/quonda-unknown-option.$$"); rm -f "${TMPDIR:-/tmp}/quonda-unknown-option.$$"
[ "$status" = 2 ] || { echo "--bogus exited $status"; exit 1; }
[ -z "$out" ] || { echo "--bogus printed on standard output: $out"; exit 1; }
case $err in
  "quonda: unknown option '--bogus'"*) ;;
  *) echo "--bogus reported: $err"; exit 1 ;;
esac
echo "answered without a display"
