#!/usr/bin/env bash
# Installs every Debian package the panel needs to build, run and test.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config
  qtbase5-dev qtbase5-dev-tools qttools5-dev-tools
  qtmultimedia5-dev libqt5multimedia5-plugins libqt5svg5-dev
  libusb-1.0-0-dev libssl-dev libzip-dev
  # simulated unit for tests and demos
  umockdev libumockdev-dev libglib2.0-dev
  # fuzz targets (clang's libFuzzer and sanitizer runtimes)
  clang libclang-rt-14-dev
  # fonts the panel substitutes for its Windows/macOS faces
  fonts-liberation fonts-ipafont-gothic fonts-wqy-microhei fonts-dejavu-core
  # running headless: tests, screenshots
  xvfb xauth x11-apps imagemagick
  # the re-plug stress run: drives the panel, counts its threads and sockets
  xdotool iproute2 procps
  # opening links and downloaded packages
  xdg-utils
  # building and checking the Debian package (cpack -G DEB)
  dpkg-dev file desktop-file-utils
  # the benchmarks' count of system calls
  strace
)

if [ "$(id -u)" -ne 0 ]; then
  exec sudo -E "$0" "$@"
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=600 update
  apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
fi
