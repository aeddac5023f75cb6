#!/usr/bin/env bash
# Builds what the Windows build links from Debian's own sources, for the mingw-w64 cross
# compiler, into DEPS_DIR (qt/ and libs/, the layout ../shared/windows unpacks to): Qt 6 qtbase
# from the source package qt6-base (the same version as the host's Qt tools, which a cross build
# needs), libical from libical3, GoogleTest from /usr/src/googletest. QtKeychain is not built:
# the archive does not serve its tarballs, and the Windows build calls the Credential Manager
# itself. Called by scripts/install-deps-windows.sh when ../shared/windows is not there.
#   scripts/build-windows-deps.sh DEPS_DIR [JOBS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
deps=$(mkdir -p "$1" && cd "$1" && pwd)
jobs=${2:-$(nproc)}
toolchain=$here/../cmake/mingw64-posix.cmake
work=$deps/src
mkdir -p "$work"

# The sources through apt's own client, with a source list of this script's (the machine's
# lists name binary packages only); nothing of the system's apt setup changes.
apt_dir=$work/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial"
sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$apt_dir/sources.sources"
apt_opts=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_dir"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache::Archives=$apt_dir/archives")
mv "$apt_dir/sources.sources" "$apt_dir/debian.sources"
apt-get "${apt_opts[@]}" update -qq
cd "$work"
[ -d qt6-base-6.4.2+dfsg ] || apt-get "${apt_opts[@]}" source -qq qt6-base
# The archive here serves libical3's upstream tarball but not its Debian one: apt fetches and
# checks the upstream tarball before it fails on the other, and that alone builds the library.
if ! ls -d libical-*/ >/dev/null 2>&1; then
  apt-get "${apt_opts[@]}" source -qq libical3 || true
  ls -d libical-*/ >/dev/null 2>&1 || tar xf libical3_*.orig.tar.gz
fi

# Qt: Core, Gui, Widgets, Network (Schannel), Test, the windows and offscreen platforms.
# Debian's tarball drops the tablet header the windows plugin would need (-no-feature-tabletevent).
qt_src=$(ls -d "$work"/qt6-base-*/ | head -1)
mkdir -p "$work/qt-build"
cd "$work/qt-build"
"$qt_src/configure" -prefix "$deps/qt" -release -opensource -confirm-license \
  -xplatform win32-g++ -qt-host-path /usr -nomake tests -nomake examples \
  -no-dbus -no-openssl -schannel -no-opengl -no-pkg-config -no-icu \
  -no-feature-sql -no-feature-printsupport -no-feature-concurrent -no-feature-xml \
  -no-feature-tabletevent \
  -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-harfbuzz -qt-freetype -qt-doubleconversion \
  -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
     -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
cmake --build . --parallel "$jobs"
cmake --install .
x86_64-w64-mingw32-strip --strip-unneeded "$deps"/qt/bin/*.dll "$deps"/qt/plugins/*/*.dll

# libical: shared, without glib, ICU or the C++ bindings.
ical_src=$(ls -d "$work"/libical-*/ | head -1)
cmake -S "$ical_src" -B "$work/ical-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps/libs" \
  -DICAL_GLIB=OFF -DGOBJECT_INTROSPECTION=OFF -DICAL_BUILD_DOCS=OFF \
  -DLIBICAL_BUILD_TESTING=OFF -DWITH_CXX_BINDINGS=OFF -DSHARED_ONLY=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_ICU=ON -DCMAKE_DISABLE_FIND_PACKAGE_BerkeleyDB=ON
cmake --build "$work/ical-build" --parallel "$jobs"
cmake --install "$work/ical-build"

# GoogleTest, static.
cmake -S /usr/src/googletest -B "$work/gtest-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps/libs" -Dgtest_disable_pthreads=OFF
cmake --build "$work/gtest-build" --parallel "$jobs"
cmake --install "$work/gtest-build"

x86_64-w64-mingw32-strip --strip-unneeded "$deps"/libs/bin/*.dll
rm -rf "$work"
