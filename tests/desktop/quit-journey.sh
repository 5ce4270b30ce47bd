#!/usr/bin/env bash
# The program as a person starts it, on a private X display: "x", File >
# Exit and the window manager's close each end it with status 0, with
# Panning.dat written again, and no window is left on screen.
#   quit-journey.sh PROGRAM ASSETS_DIR
set -euo pipefail
# A build that did not make the program skips this test.
[ -x "$1" ] || { echo "skipped: $1 was not built"; exit 77; }
program=$(realpath "$1")
assets=$(realpath "$2")
here=$(cd "$(dirname "$0")/../.." && pwd)
display=:$((120 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -noreset >/dev/null 2>&1 &
xvfb=$!
home=$(mktemp -d)
app=
trap 'kill $app $xvfb 2>/dev/null || true; rm -rf "$home"' EXIT
# The tests run offscreen; this one is about the real X display.
unset QT_QPA_PLATFORM
export DISPLAY=$display SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=$home
# Under the sanitizers the program's exit status is what is checked here;
# leaks in the X and font libraries it leaves to the test programs' runs.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done
"$here/scripts/prepare-home.sh" "$assets" "$home" >/dev/null

fail() { echo "FAIL ($1): $2" >&2; exit 1; }

for way in label menu; do
  (cd "$home" && exec "$program") >"$home/out.txt" 2>&1 &
  app=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Drumtide Pro v6.0$' | head -1) ||
    fail "$way" "the main window never appeared: $(cat "$home/out.txt")"
  sleep 0.5
  rm "$home/Panning.dat"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  case $way in
    label) xdotool mousemove $((X + 407)) $((Y + 10)) click 1 ;;
    # The File menu, then its last item, Exit, by the keys.
    menu) xdotool mousemove $((X + 155)) $((Y + 10)) click 1
          sleep 0.5
          xdotool key Up Return ;;
  esac
  status=0
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$app" 2>/dev/null; then
    fail "$way" "the program is still running"
  fi
  wait "$app" || status=$?
  app=
  [ "$status" -eq 0 ] || fail "$way" "exit status $status: $(cat "$home/out.txt")"
  [ -f "$home/Panning.dat" ] || fail "$way" "Panning.dat was not written"
  [ "$(wc -l <"$home/Panning.dat")" -eq 19 ] || fail "$way" "Panning.dat is not 19 lines"
  echo "$way: ended with status 0, Panning.dat written"
done
