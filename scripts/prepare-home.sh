#!/usr/bin/env bash
# Prepares a Drumtide working folder: the default kit, the blank sample,
# the default settings and the temp folder.  Files already there are the
# user's and are never overwritten.
#   prepare-home.sh ASSETS_DIR HOME_DIR
set -euo pipefail
assets=$1
home=$2
mkdir -p "$home/temp"
for f in power.dxg Blank.wav Panning.dat; do
  if [ ! -e "$home/$f" ]; then
    cp "$assets/$f" "$home/$f"
  fi
done
