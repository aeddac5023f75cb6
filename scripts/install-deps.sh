#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test Quonda, only those missing.
# Idempotent and non-interactive; quiet when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake make pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n qt6-l10n-tools libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  fonts-ipafont-mincho fonts-ipafont-gothic
  xvfb xauth xdotool x11-utils openbox
  librsvg2-bin
  shared-mime-info desktop-file-utils xdg-utils libfile-mimeinfo-perl
  dbus dbus-x11 at-spi2-core python3-pyatspi gir1.2-atspi-2.0
  python3-icalendar bash-completion
  tzdata locales
  man-db groff-base
  debhelper dpkg-dev fakeroot lintian
  libxcb1-dev libxcb-damage0-dev libfontconfig-dev
  libical-dev qtkeychain-qt6-dev libsecret-1-0 radicale xandikos git apache2-utils openssl curl
  todoman vdirsyncer
  dunst
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
