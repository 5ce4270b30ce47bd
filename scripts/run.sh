#!/usr/bin/env bash
# make run: prepare the working folder and start Drumtide in it.
#   run.sh BUILD_DIR HOME_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
home=$2
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "make run: no graphical display (DISPLAY is not set); run it from a desktop session or under Xvfb (xvfb-run make run)." >&2
  exit 1
fi
"$(dirname "$0")/prepare-home.sh" "$build/assets" "$home"
cd "$home"
exec "$build/drumtide"
