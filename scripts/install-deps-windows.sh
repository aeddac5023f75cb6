#!/usr/bin/env bash
# The Windows cross build's needs: Debian's mingw-w64, wine, NSIS and the rest (only those
# missing), then Qt, libical and GoogleTest built for mingw in DEPS_DIR. Those come unpacked from
# ../shared/windows when that folder is there, else built from Debian's sources
# (scripts/build-windows-deps.sh). Each is done once: a finished DEPS_DIR is left as it is.
#   scripts/install-deps-windows.sh [DEPS_DIR]     (default build-windows-deps)
set -euo pipefail
cd "$(dirname "$0")/.."
deps_dir=${1:-build-windows-deps}
shared=${QUONDA_WINDOWS_SHARED:-../shared/windows}

packages=(
  g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev mingw-w64-tools
  wine64 wine fonts-wine nsis ninja-build cmake pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n googletest
  xvfb xauth xdotool locales fonts-ipafont-mincho fonts-ipafont-gothic librsvg2-bin
  python3 x11-apps
)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "install-deps-windows: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # Another apt may hold the lock for a while: wait for it rather than fail the build.
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    if $sudo apt-get update -qq && \
       $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; then
      break
    fi
    [ "$attempt" = 10 ] && { echo "install-deps-windows: apt-get failed" >&2; exit 1; }
    sleep 15
  done
fi

# The toolchain file is the project's own (cmake/mingw64-posix.cmake); the libraries come from
# the shared folder or from a build of Debian's sources.
if [ -f "$deps_dir/.complete" ]; then exit 0; fi
if [ -f "$shared/qt-6.4.2-mingw64.tar.xz" ] && [ -f "$shared/libs-mingw64.tar.xz" ]; then
  echo "install-deps-windows: unpacking Qt and libraries from $shared into $deps_dir"
  rm -rf "$deps_dir" && mkdir -p "$deps_dir"
  tar xJf "$shared/qt-6.4.2-mingw64.tar.xz" -C "$deps_dir"
  tar xJf "$shared/libs-mingw64.tar.xz" -C "$deps_dir"
else
  echo "install-deps-windows: no $shared: building Qt and libraries from Debian's sources into $deps_dir"
  scripts/build-windows-deps.sh "$deps_dir"
fi
touch "$deps_dir/.complete"
