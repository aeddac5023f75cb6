#!/usr/bin/env bash
# Makes the Windows installer from a Windows build: stages both programs with the Qt DLLs and
# plugins they load, the C++ runtime, libical and Qt's Japanese translation, strips them, and
# runs makensis over installer.nsi.
#   make-installer.sh VERSION QT_PREFIX LIBICAL_DLL PROGRAM CLI ICON STAGE_DIR OUTFILE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
version=$1 qt=$2 libical=$3 program=$4 cli=$5 icon=$6 stage=$7 out=$8

strip=x86_64-w64-mingw32-strip
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
translations=${QUONDA_QT_TRANSLATIONS:-/usr/share/qt6/translations}

rm -rf "$stage" && mkdir -p "$stage/plugins/platforms" "$stage/plugins/styles" \
  "$stage/plugins/tls" "$stage/translations"
cp "$program" "$cli" "$stage/"
for dll in Qt6Core Qt6Gui Qt6Widgets Qt6Network; do cp "$qt/bin/$dll.dll" "$stage/"; done
cp "$libical" "$stage/"
# libical's own zones (a TZID without its VTIMEZONE), where the sync looks for them.
cp -r "$(dirname "$libical")/../share/libical/zoneinfo" "$stage/"
cp "$gcc_dir/libstdc++-6.dll" "$gcc_dir/libgcc_s_seh-1.dll" \
  /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$stage/"
cp "$qt/plugins/platforms/qwindows.dll" "$stage/plugins/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/plugins/styles/"
# HTTPS to a task server: Windows' own TLS.
cp "$qt/plugins/tls/qschannelbackend.dll" "$stage/plugins/tls/"
cp "$translations/qtbase_ja.qm" "$stage/translations/"
# Qt looks for its plugins and translations beside the programs.
printf '[Paths]\r\nPrefix=.\r\nPlugins=plugins\r\nTranslations=translations\r\n' > "$stage/qt.conf"
find "$stage" \( -name '*.exe' -o -name '*.dll' \) -exec "$strip" --strip-unneeded {} +

# The install and uninstall lines for exactly the staged files, so that the uninstaller
# removes what was installed and nothing the user put in the folder.
files=$stage/../files.nsh
{
  echo '!ifdef INSTALL_FILES'
  (cd "$stage" && find . -type d ! -name . | sort) | while read -r d; do
    echo "  CreateDirectory \"\$INSTDIR\\${d#./}\""
  done | sed 's|/|\\|g'
  (cd "$stage" && find . -type f | sort) | while read -r f; do
    rel=${f#./}
    dir=$(dirname "$rel")
    [ "$dir" = . ] && dir="" || dir="\\${dir//\//\\}"
    echo "  SetOutPath \"\$INSTDIR$dir\""
    echo "  File \"$(printf '%s' "$stage/$rel")\""
  done
  echo '  SetOutPath "$INSTDIR"'
  echo '!endif'
  echo '!ifdef UNINSTALL_FILES'
  (cd "$stage" && find . -type f | sort) | while read -r f; do
    rel=${f#./}
    echo "  Delete \"\$INSTDIR\\${rel//\//\\}\""
  done
  (cd "$stage" && find . -type d ! -name . | sort -r) | while read -r d; do
    rel=${d#./}
    echo "  RMDir \"\$INSTDIR\\${rel//\//\\}\""
  done
  echo '!endif'
} > "$files"

mkdir -p "$(dirname "$out")"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DICON="$icon" -DFILES="$files" \
  -DOUTFILE="$out" "$here/installer.nsi"
ls -l "$out"
