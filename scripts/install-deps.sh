#!/usr/bin/env bash
# Installs the Debian packages Drumtide needs to build, test and run, when
# any of them is missing.  Uses sudo when not run as root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-private-dev qt6-multimedia-dev libgl-dev libsdl2-dev libsndfile1-dev libarchive-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  libgtest-dev googletest libbenchmark-dev
  libfontconfig-dev
  libjack-jackd2-dev jackd2
  pulseaudio pulseaudio-utils
  xvfb xauth imagemagick xdotool
)
# `make fuzz` (scripts/install-deps.sh fuzz) also needs clang and its
# libFuzzer and sanitizer runtimes.
if [ "${1:-}" = fuzz ]; then
  packages+=(clang libclang-rt-14-dev)
fi
# `make format` and `make lint` (scripts/install-deps.sh lint) also need the
# formatter and clang-tidy.
if [ "${1:-}" = lint ]; then
  packages+=(clang-format clang-tidy)
fi
# `make bench` (scripts/install-deps.sh bench) also imports the largest of
# Debian's Hydrogen drum kits.
if [ "${1:-}" = bench ]; then
  packages+=(hydrogen-drumkits)
fi
# `make package` and `make package-check` (scripts/install-deps.sh package)
# also need the package builder's tools, the validators of the desktop
# entry, AppStream file and man pages, and the desktop's MIME tools
# (xdg-mime asks `mimetype`, or `gio` on GNOME, for a file's type, and
# reads the MIME database and desktop entry caches that dpkg's triggers
# rebuild).
if [ "${1:-}" = package ]; then
  packages+=(dpkg-dev file appstream desktop-file-utils mandoc man-db
             xdg-utils libfile-mimeinfo-perl libglib2.0-bin shared-mime-info)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
