#!/usr/bin/env bash
# `make install` staged under a temporary DESTDIR: every file in its place, the desktop entry
# valid and running the installed program, the type known to shared-mime-info.
set -euo pipefail
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
prefix="/opt/quonda test"
DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >/dev/null
root=$stage$prefix

for f in bin/quonda share/man/man1/quonda.1 share/mime/packages/quonda.xml share/applications/quonda.desktop \
         bin/quonda-cli share/man/man1/quonda-cli.1 share/bash-completion/completions/quonda-cli \
         share/icons/hicolor/{48x48,32x32,16x16}/apps/quonda.png \
         share/icons/hicolor/{32x32,16x16}/mimetypes/application-x-quonda-document.png \
         share/icons/hicolor/scalable/apps/quonda.svg \
         share/icons/hicolor/scalable/mimetypes/application-x-quonda-document.svg; do
  [ -f "$root/$f" ] || { echo "missing: $f"; exit 1; }
done
[ -x "$root/bin/quonda" ] || { echo "bin/quonda is not executable"; exit 1; }
# The window's sync, in the library folder's quonda/, where the program looks from its own place.
find "$root" -path '*/lib*/quonda/quonda-sync.so' | grep -q . || {
  echo "missing: the sync module, <libdir>/quonda/quonda-sync.so"; exit 1; }
for page in quonda quonda-cli; do
  warnings=$(man --warnings -l "$root/share/man/man1/$page.1" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "man page warnings in $page.1: $warnings"; exit 1; }
done
desktop-file-validate "$root/share/applications/quonda.desktop"
grep -qxF "Exec=\"$prefix/bin/quonda\" %f" "$root/share/applications/quonda.desktop" || {
  echo "wrong Exec line:"; grep ^Exec= "$root/share/applications/quonda.desktop"; exit 1; }
update-mime-database "$root/share/mime"
grep -q "application/x-quonda-document:\*\.qndlst" "$root/share/mime/globs2" || {
  echo "*.qndlst is not in the MIME database"; exit 1; }
echo "installed and valid"
