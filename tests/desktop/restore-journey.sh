#!/usr/bin/env bash
# The real program on a private X display, killed (SIGKILL) more than ten
# seconds after a person's edits (a grid cell, the name, the loops, a play
# list entry, a sound in a sample slot): started again, it has them all
# back, and a save then holds them.
#   restore-journey.sh PROGRAM ASSETS_DIR
set -euo pipefail
source "$(dirname "$0")/private-display.sh"

fail() { echo "FAIL: $1" >&2; exit 1; }

start() {
  (cd "$home" && exec "$program" "$@") >>"$home/out.txt" 2>&1 &
  app=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Drumtide Pro v6.0$' | head -1) ||
    fail "the main window never appeared"
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$window")"
}

ended() {
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  status=0
  wait "$app" || status=$?
  app=
  [ "$status" -eq 0 ] || fail "exit status $status: $(cat "$home/out.txt")"
}

# A saved 16-step pattern "beat" for the play list, and a sound.
{
  printf '%s\r\n' beat Length: 16 Time: 4
  for _ in $(seq $((7 * 19 - 5))); do printf '\r\n'; done
  printf '%s\r\n' 60 1
  for _ in $(seq 32); do printf '%s\r\n' Blank.wav 22050; done
} >"$home/beat.pat"
cp "$home/Blank.wav" "$home/tone.wav"

# The sound opens into the first sample slot, and the sample editor shows
# it over the pattern library: its OK closes it.
start tone.wav
timeout 20 xdotool search --sync --onlyvisible --name '^Drumtide - tone\.wav$' >/dev/null ||
  fail "the sound did not open into the first slot"
xdotool mousemove $((X + 32)) $((Y + 116)) click 1
# "Kick" in the kit list, then the grid's first step of channel 1.
xdotool mousemove $((X + 538)) $((Y + 109)) click 1
xdotool mousemove $((X + 148)) $((Y + 209)) click 1
# "beat" in the pattern library, double-clicked into the play list.
xdotool mousemove $((X + 160)) $((Y + 50)) click --repeat 2 --delay 80 1
# The name box, then the loops box, typed into as a person does.
xdotool mousemove $((X + 280)) $((Y + 478)) click 1
xdotool key ctrl+a type --delay 20 crashproof
xdotool mousemove $((X + 390)) $((Y + 479)) click 1
xdotool key ctrl+a type 3
xdotool key Tab
sleep 11
point=$home/temp/restore-point.txt
[ -f "$point" ] || fail "no restore point 11 s after the edits"
grep -q $'^name crashproof\r$' "$point" || fail "the restore point lacks the name"
kill -9 "$app"
wait "$app" 2>/dev/null || true
app=
echo "killed with the restore point written"

# Started again with the work back, and one edit more; SIGTERM keeps what
# the program holds, so the restore point shows what came back.
start
[ ! -e "$home/temp/restore-point.damaged" ] || fail "the restore point was set aside"
xdotool mousemove $((X + 390)) $((Y + 479)) click 1
xdotool key ctrl+a type 4
xdotool key Tab
# The keys reach the program before the signal does.
sleep 1
kill -s TERM "$app"
ended
held() { tr -d '\r' <"$point"; }
held | grep -q '^name crashproof$' || fail "the name did not come back"
held | grep -q '^loops 4$' || fail "the edit after the start is not held"
held | grep -q '^Kick ' || fail "the grid's cell did not come back: $(held | sed -n '1,12p')"
[ "$(held | sed -n '/^playlist /{n;p}')" = "[ ] beat" ] ||
  [ "$(held | sed -n '/^playlist /{n;p}')" = "[x] beat" ] || fail "the play list did not come back: $(held | grep -A2 '^playlist')"
held | sed -n '/^slots /{n;p}' | grep -q 'tone\.wav$' || fail "the sample slot did not come back: $(held | grep -A2 '^slots')"
echo "restarted with the grid, the name, the play list and the slot back"

# "Save pattern" saves what came back under the name that came back.
start
xdotool mousemove $((X + 334)) $((Y + 478)) click 1
for _ in $(seq 50); do [ -f "$home/crashproof.pat" ] && break; sleep 0.1; done
[ -f "$home/crashproof.pat" ] || fail "the name did not come back: $(ls "$home")"
pattern() { tr -d '\r' <"$home/crashproof.pat"; }
[ "$(pattern | sed -n '1p')" = crashproof ] || fail "the grid's name cell did not come back"
[ "$(pattern | sed -n '135p')" = 4 ] || fail "the loops did not come back"
pattern | grep -q '^Kick ' || fail "the grid's cell is not in the saved pattern"
pattern | grep -q 'tone\.wav$' || fail "the sample slot is not in the saved pattern"
for _ in $(seq 50); do [ -f "$point" ] || break; sleep 0.1; done
[ ! -f "$point" ] || fail "the save did not clear the restore point"
# The close label ends it as always.
xdotool mousemove $((X + 407)) $((Y + 10)) click 1
ended
echo "saved what came back; ended with status 0"
