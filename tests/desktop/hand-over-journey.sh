#!/usr/bin/env bash
# The real program on a private X display, started with a pattern from
# another folder on its command line, then a second time in its folder with
# a song: the second start hands the song to the first and ends with status
# 0, no second window opens, and the first one has the pattern (copied into
# its folder) in the grid and the song in its play list (seen in the restore
# point it keeps when SIGTERM ends it).  Two more starts hand over files
# that are not there: each message box comes above the main window, and the
# second waits until the first is answered.
#   hand-over-journey.sh PROGRAM ASSETS_DIR
set -euo pipefail
source "$(dirname "$0")/private-display.sh"

fail() { echo "FAIL: $1" >&2; exit 1; }

{
  printf '%s\r\n' alpha beta alpha
  for i in $(seq 32); do printf '<*sam%d\r\nBlank.wav\r\n22050\r\n//\r\n0\r\n' "$i"; done
} >"$home/gig.sng"

# A 16-step pattern "beat" with two loops, in a folder of its own.
mkdir "$home/elsewhere"
{
  printf '%s\r\n' beat Length: 16 Time: 4
  for _ in $(seq $((7 * 19 - 5))); do printf '\r\n'; done
  printf '%s\r\n' 60 2
  for _ in $(seq 32); do printf '%s\r\n' Blank.wav 22050; done
} >"$home/elsewhere/beat.pat"
(cd "$home" && exec "$program" elsewhere/beat.pat) >"$home/out.txt" 2>&1 &
app=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Drumtide Pro v6.0$' | head -1) ||
  fail "the main window never appeared"
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"

status=0
(cd "$home" && timeout 10 "$program" gig.sng) >"$home/second.txt" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the second start ended with status $status: $(cat "$home/second.txt")"
sleep 0.5
windows=$(xdotool search --onlyvisible --name '^Drumtide Pro v6.0$' | wc -l)
[ "$windows" -eq 1 ] || fail "$windows main windows are open"
kill -0 "$app" 2>/dev/null || fail "the first program ended"
echo "second start: status 0, no second window"

# The main window's message boxes, and whether each is above it (the root's
# children are listed top first).
boxes() { xdotool search --onlyvisible --name '^Drumtide Pro v6.0$' | grep -vx "$window" || true; }
all_above() {
  local above box
  above=$(xwininfo -root -children | awk '/"Drumtide Pro v6.0"/ {print $1}' | sed "/^$(printf '0x%x' "$window")\$/q")
  for box in $(boxes); do
    grep -qx "$(printf '0x%x' "$box")" <<<"$above" || return 1
  done
}
wait_boxes() {
  for _ in $(seq 50); do [ "$(boxes | wc -l)" -eq "$1" ] && return; sleep 0.1; done
  fail "$(boxes | wc -l) message boxes instead of $1"
}
answer() {
  local box=$1
  eval "$(xdotool getwindowgeometry --shell "$box" | sed 's/^/BOX_/')"
  xdotool mousemove $((BOX_X + BOX_WIDTH - 50)) $((BOX_Y + BOX_HEIGHT - 22)) click 1
}
for missing in gone-one.sng gone-two.sng; do
  (cd "$home" && timeout 10 "$program" "$missing") >>"$home/second.txt" 2>&1 || fail "the start with $missing failed"
  for _ in $(seq 50); do [ -n "$(boxes)" ] && break; sleep 0.1; done
  sleep 0.3
  all_above || fail "after $missing: a message box is under the main window"
  [ "$(boxes | wc -l)" -eq 1 ] || fail "after $missing: $(boxes | wc -l) message boxes at once"
done
first=$(boxes)
answer "$first"
for _ in $(seq 50); do [ "$(boxes)" != "$first" ] && [ -n "$(boxes)" ] && break; sleep 0.1; done
wait_boxes 1
sleep 0.3
all_above || fail "the second message box is under the main window"
answer "$(boxes)"
wait_boxes 0
echo "each hand-over's message box came above the main window, one at a time"

kill -s TERM "$app"
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
status=0
wait "$app" || status=$?
app=
[ "$status" -eq 0 ] || fail "exit status $status: $(cat "$home/out.txt")"
[ -f "$home/temp/restore-point.txt" ] || fail "the first program kept no restore point"
entries=$(sed -n '/^playlist /,/^slots /p' "$home/temp/restore-point.txt" | tr -d '\r' | sed -n '2,4p' | tr '\n' ' ')
[ "$entries" = "[ ] alpha [ ] beta [ ] alpha " ] || fail "the play list holds: $entries"
echo "the first program's play list holds the song"
cmp -s "$home/elsewhere/beat.pat" "$home/beat.pat" || fail "the pattern was not copied into the working folder"
grep -q $'^name beat\r$' "$home/temp/restore-point.txt" || fail "the pattern named on the command line is not in the grid"
grep -q $'^loops 2\r$' "$home/temp/restore-point.txt" || fail "the pattern's loops are not in the grid"
echo "the pattern named on the command line was copied in and is in the grid"
