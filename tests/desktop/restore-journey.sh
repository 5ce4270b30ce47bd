#!/usr/bin/env bash
# The real program on a private X display, killed (SIGKILL) more than ten
# seconds after a person's edits: started again, it has them back, and a
# save then holds them.
#   restore-journey.sh PROGRAM ASSETS_DIR
set -euo pipefail
source "$(dirname "$0")/private-display.sh"

fail() { echo "FAIL: $1" >&2; exit 1; }

start() {
  (cd "$home" && exec "$program") >>"$home/out.txt" 2>&1 &
  app=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Drumtide Pro v6.0$' | head -1) ||
    fail "the main window never appeared"
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$window")"
}

start
# The name box, then the loops box, typed into as a person does.
xdotool mousemove $((X + 280)) $((Y + 478)) click 1
xdotool key ctrl+a type --delay 20 crashproof
xdotool mousemove $((X + 390)) $((Y + 479)) click 1
xdotool key ctrl+a type 3
xdotool key Tab
sleep 11
[ -f "$home/temp/restore-point.txt" ] || fail "no restore point 11 s after the edits"
grep -q $'^name crashproof\r$' "$home/temp/restore-point.txt" || fail "the restore point lacks the name"
kill -9 "$app"
wait "$app" 2>/dev/null || true
app=
echo "killed with the restore point written"

start
[ ! -e "$home/temp/restore-point.damaged" ] || fail "the restore point was set aside"
# "Save pattern" saves what came back under the name that came back.
xdotool mousemove $((X + 334)) $((Y + 478)) click 1
for _ in $(seq 50); do [ -f "$home/crashproof.pat" ] && break; sleep 0.1; done
[ -f "$home/crashproof.pat" ] || fail "the name did not come back: $(ls "$home")"
[ "$(sed -n '1p' "$home/crashproof.pat" | tr -d '\r')" = crashproof ] || fail "the grid's name cell did not come back"
[ "$(sed -n '135p' "$home/crashproof.pat" | tr -d '\r')" = 3 ] || fail "the loops did not come back"
for _ in $(seq 50); do [ -f "$home/temp/restore-point.txt" ] || break; sleep 0.1; done
[ ! -f "$home/temp/restore-point.txt" ] || fail "the save did not clear the restore point"
# The close label ends it as always.
xdotool mousemove $((X + 407)) $((Y + 10)) click 1
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
status=0
wait "$app" || status=$?
app=
[ "$status" -eq 0 ] || fail "exit status $status: $(cat "$home/out.txt")"
echo "restarted with the edits back; saved them; ended with status 0"
