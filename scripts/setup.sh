#!/usr/bin/env bash
# Installs every Debian package TALVEN needs to build, run and test.
# Runs as root on a fresh Debian 12 machine; safe to run again.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev qt6-qpa-plugins libx11-dev libxext-dev libxtst-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  xvfb xdotool xclip x11-utils x11-apps openbox
  xserver-xorg-core xserver-xorg-video-dummy xinput
  cups cups-client cups-bsd printer-driver-cups-pdf poppler-utils
  fonts-ipafont-gothic imagemagick python3 libx11-6 libxext6 libxfixes3 libxtst6
  qt6-translations-l10n
  e2fsprogs
  libmypaint-dev mypaint-brushes
  fonts-kouzan-mouhitsu fonts-aoyagi-kouzan-t
  qt6-svg-dev qt6-tools-dev qt6-l10n-tools file
  lintian
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
