#!/usr/bin/env bash
# The real program on a private X display, ended by SIGTERM (a logout),
# SIGHUP (its terminal closed) and SIGINT (Ctrl+C) right after a person's
# edit: it ends with status 0, Panning.dat written and the edit kept, and
# the next start has it back.
#   signal-journey.sh PROGRAM ASSETS_DIR
set -euo pipefail
source "$(dirname "$0")/private-display.sh"

fail() { echo "FAIL ($1): $2" >&2; exit 1; }

start() {
  (cd "$home" && exec "$program") >>"$home/out.txt" 2>&1 &
  app=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Drumtide Pro v6.0$' | head -1) ||
    fail "$1" "the main window never appeared: $(cat "$home/out.txt")"
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$window")"
}

ended() {
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app" 2>/dev/null && fail "$1" "the program is still running"
  status=0
  wait "$app" || status=$?
  app=
  [ "$status" -eq 0 ] || fail "$1" "exit status $status: $(cat "$home/out.txt")"
}

for signal in TERM HUP INT; do
  name="kept $signal"
  start "$signal"
  [ ! -e "$home/temp/restore-point.txt" ] || fail "$signal" "a restore point was there before the start"
  xdotool mousemove $((X + 280)) $((Y + 478)) click 1
  xdotool key ctrl+a type --delay 20 "$name"
  xdotool key Tab
  # The keys reach the program before the signal does.
  sleep 1
  rm "$home/Panning.dat"
  kill -s "$signal" "$app"
  ended "$signal"
  [ "$(wc -l <"$home/Panning.dat")" -eq 19 ] || fail "$signal" "Panning.dat was not written"
  grep -q "^name $name"$'\r$' "$home/temp/restore-point.txt" 2>/dev/null ||
    fail "$signal" "the edit was not kept: $(ls "$home/temp")"
  echo "$signal: ended with status 0, Panning.dat written, the edit kept"

  # "Save pattern" saves what came back under the name that came back.
  start "$signal"
  xdotool mousemove $((X + 334)) $((Y + 478)) click 1
  for _ in $(seq 50); do [ -f "$home/$name.pat" ] && break; sleep 0.1; done
  [ -f "$home/$name.pat" ] || fail "$signal" "the edit did not come back: $(ls "$home")"
  # "x" then leaves nothing for the next round.
  xdotool mousemove $((X + 407)) $((Y + 10)) click 1
  ended "$signal"
  [ ! -e "$home/temp/restore-point.txt" ] || fail "$signal" "the close left a restore point"
  echo "$signal: the next start had it back"
done
