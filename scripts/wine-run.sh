#!/usr/bin/env bash
# Runs the Windows build's programs under wine, as a Japanese Windows would run them.
#
#   scripts/wine-run.sh --session BUILD COMMAND...   a fresh wine prefix (BUILD/wine/prefix) and
#       a private Xvfb display for the length of COMMAND (ctest, say), then a table of the
#       suites' results from BUILD/test-results
#   scripts/wine-run.sh --build BUILD PROGRAM.exe ARGS...   PROGRAM in BUILD's prefix (made
#       when missing): CMake's cross-compiling emulator for the tests
#   scripts/wine-run.sh --summary BUILD              the table alone
#
# wine drops every QT_* variable of the Linux environment, so Qt's own settings live in the
# prefix's HKCU\Environment; a prefix keeps its registry and credentials, so each session makes
# its own. The Japanese locale makes the ANSI code page 932.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

mode=${1:?usage: wine-run.sh --session|--build|--summary BUILD ...}
build=$(cd "${2:?build folder}" && pwd)
shift 2

wine_dir=$build/wine
export WINEPREFIX=$wine_dir/prefix
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
# wine's own dialogs (a missing Mono or Gecko) would wait for a click.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
locale_dir=$wine_dir/locale
# wine with the Japanese locale; this shell keeps its own.
jwine() { LOCPATH=$locale_dir LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 "$@"; }

# Qt's DLLs, the libraries' and the C++ runtime's, found as Windows finds a program's DLLs.
deps=$(sed -n 's/^QUONDA_WINE_DEPS:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$deps" ] || deps=$(cd "$here/.." && pwd)/build-windows-deps

# Z:\ is the Linux root in every prefix.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

dll_path() {
    local dirs=("$deps/qt/bin" "$deps/libs/bin")
    local gcc
    gcc=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
    dirs+=("$gcc" /usr/x86_64-w64-mingw32/lib)
    local out="" d
    for d in "${dirs[@]}"; do out+="$(windows_path "$d");"; done
    printf '%s' "${out%;}"
}

export WINEPATH=$(dll_path)

make_locale() {
    [ -d "$locale_dir/ja_JP.UTF-8" ] && return
    mkdir -p "$locale_dir"
    localedef -i ja_JP -f UTF-8 "$locale_dir/ja_JP.UTF-8" 2>/dev/null || true
}

make_prefix() {
    make_locale
    rm -rf "$WINEPREFIX"
    mkdir -p "$wine_dir"
    jwine wineboot --init </dev/null >/dev/null 2>&1
    # The offscreen platform finds fonts only in the folder it is given.
    local fonts=$wine_dir/fonts
    mkdir -p "$fonts"
    local f
    for f in /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf \
             /usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf \
             /usr/share/fonts/opentype/ipafont-mincho/ipam.ttf \
             /usr/share/fonts/opentype/ipafont-mincho/ipamp.ttf \
             /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf; do
        [ -f "$f" ] && cp -f "$f" "$fonts/"
    done
    local env='HKCU\Environment'
    jwine wine reg add "$env" /v QT_QPA_PLATFORM /d offscreen /f </dev/null >/dev/null 2>&1
    jwine wine reg add "$env" /v QT_QPA_FONTDIR /d "$(windows_path "$fonts")" /f \
        </dev/null >/dev/null 2>&1
    # A program that crashes ends with wine's backtrace instead of a dialog that would wait.
    jwine wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
        </dev/null >/dev/null 2>&1
    # The Japanese fonts' names (ＭＳ ゴシック...) for wine's own font lookups, on IPA's fonts.
    jwine wine regedit /S "$(windows_path "$here/wine-jp-fonts.reg")" </dev/null >/dev/null 2>&1 || true
    wineserver -w
}

start_display() {
    local n
    for n in $(seq 140 199); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
        xvfb_pid=$!
        local i
        for i in $(seq 50); do
            [ -e "/tmp/.X11-unix/X$n" ] && { export DISPLAY=":$n"; return; }
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.1
        done
    done
    echo "wine-run: no Xvfb display could be started" >&2
    exit 1
}

summary() {
    python3 - "$build/test-results" <<'PY'
import sys, pathlib, xml.etree.ElementTree as ET
rows = []
for f in sorted(pathlib.Path(sys.argv[1]).glob("*.xml")):
    root = ET.parse(f).getroot()
    run = passed = skipped = failed = 0
    for case in root.iter("testcase"):
        if case.get("result") == "skipped" or case.find("skipped") is not None:
            skipped += 1
        elif case.find("failure") is not None:
            failed += 1
        else:
            passed += 1
        run += 1
    rows.append((f.stem, run, passed, skipped, failed))
print("%-18s %6s %7s %8s %7s" % ("suite", "run", "passed", "skipped", "failed"))
for r in rows:
    print("%-18s %6d %7d %8d %7d" % r)
PY
}

case $mode in
    --session)
        make_prefix
        xvfb_pid=""
        start_display
        trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; wineserver -k 2>/dev/null || true' EXIT
        rm -f "$build"/test-results/*.xml
        # One server for the whole session, not one per test, and wine's own services started
        # now: started by a test, they would hold its output open and CTest would wait on them.
        wineserver -p 60
        jwine wine cmd /c exit </dev/null >/dev/null 2>&1
        status=0
        "$@" || status=$?
        summary || true
        exit $status
        ;;
    --build)
        [ -d "$WINEPREFIX" ] || make_prefix
        exec env LOCPATH="$locale_dir" LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 wine "$@"
        ;;
    --summary)
        summary
        ;;
    *)
        echo "wine-run: unknown mode $mode" >&2
        exit 2
        ;;
esac
