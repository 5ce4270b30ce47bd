#!/usr/bin/env bash
# The program as a person starts it, on a private X display: "x" and File >
# Exit each end it with status 0, with Panning.dat written again, no window
# left on screen and nothing of the unsaved work left for the next start.
#   quit-journey.sh PROGRAM ASSETS_DIR
set -euo pipefail
source "$(dirname "$0")/private-display.sh"

fail() { echo "FAIL ($1): $2" >&2; exit 1; }

for way in label menu; do
  (cd "$home" && exec "$program") >"$home/out.txt" 2>&1 &
  app=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Drumtide Pro v6.0$' | head -1) ||
    fail "$way" "the main window never appeared: $(cat "$home/out.txt")"
  sleep 0.5
  rm "$home/Panning.dat"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  # Unsaved work: a name typed into the name box, kept more than ten
  # seconds so that the restore point holds it before the close.
  xdotool mousemove $((X + 280)) $((Y + 478)) click 1
  xdotool key ctrl+a type --delay 20 "unsaved $way"
  xdotool key Tab
  for _ in $(seq 150); do [ -f "$home/temp/restore-point.txt" ] && break; sleep 0.1; done
  [ -f "$home/temp/restore-point.txt" ] || fail "$way" "the unsaved work was never written"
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
  [ ! -e "$home/temp/restore-point.txt" ] || fail "$way" "the session was left for the next start"
  echo "$way: ended with status 0, Panning.dat written, nothing left to restore"
done
