#!/usr/bin/env bash
# Checks the package `make deb` left in dist/: lists its contents and looks for the files the
# desktop needs, runs lintian (errors fail), and starts the program from the package's own files
# on a private display, so that a file or library missing from the package fails.
set -euo pipefail
cd "$(dirname "$0")/.."
debs=(dist/quonda_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "check-deb: expected one dist/quonda_*.deb, found: ${debs[*]}"; exit 1; }
deb=${debs[0]}

contents=$(dpkg-deb -c "$deb")
echo "$contents"
for f in usr/bin/quonda usr/bin/quonda-cli usr/share/man/man1/quonda.1.gz \
         usr/share/man/man1/quonda-cli.1.gz usr/share/bash-completion/completions/quonda-cli usr/share/applications/quonda.desktop \
         usr/share/mime/packages/quonda.xml usr/share/icons/hicolor/scalable/apps/quonda.svg \
         usr/share/icons/hicolor/48x48/apps/quonda.png usr/share/doc/quonda/copyright; do
  grep -q " \./$f\$" <<<"$contents" || { echo "check-deb: $f is not in $deb"; exit 1; }
done

lintian --fail-on error --display-level ">=warning" "$deb"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
# Every library the program needs is on the system the package's Depends describe.
for program in quonda quonda-cli; do
  if ldd "$root/usr/bin/$program" | grep -q "not found"; then
    ldd "$root/usr/bin/$program"; exit 1
  fi
done
[ "$("$root/usr/bin/quonda" --version)" = "Quonda 1.0" ]
tests/e2e/startup_test.sh "$root/usr/bin/quonda"
echo "check-deb: $deb is whole"
