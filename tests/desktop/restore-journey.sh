#!/usr/bin/env bash
# The real program on a private X display, killed (SIGKILL) more than ten
# seconds after a person's edits: started again, it has them back, and a
# save then holds them.
#   restore-journey.sh PROGRAM ASSETS_DIR
set -euo pipefail
# A build that did not make the program skips this test.
[ -x "$1" ] || { echo "skipped: $1 was not built"; exit 77; }
program=$1
assets=$2
here=$(cd "$(dirname "$0")/../.." && pwd)
display=:$((120 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -noreset >/dev/null 2>&1 &
xvfb=$!
home=$(mktemp -d)
app=
trap 'kill -9 $app 2>/dev/null || true; kill $xvfb 2>/dev/null || true; rm -rf "$home"' EXIT
# make test runs everything else offscreen; this program is on the display.
export DISPLAY=$display SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=$home QT_QPA_PLATFORM=xcb
# Under the sanitizers the program's exit status is what is checked here;
# leaks in the X and font libraries it leaves to the test programs' runs.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done
"$here/scripts/prepare-home.sh" "$assets" "$home" >/dev/null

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
