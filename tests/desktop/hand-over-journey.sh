#!/usr/bin/env bash
# The real program on a private X display, started a second time in its
# folder with a song: the second start hands the song to the first and ends
# with status 0, no second window opens, and the first one's play list holds
# the song (seen in the restore point it leaves when it is closed).
#   hand-over-journey.sh PROGRAM ASSETS_DIR
set -euo pipefail
program=$1
assets=$2
here=$(cd "$(dirname "$0")/../.." && pwd)
display=:$((120 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -noreset >/dev/null 2>&1 &
xvfb=$!
home=$(mktemp -d)
app=
trap 'kill -9 $app 2>/dev/null || true; kill $xvfb 2>/dev/null || true; rm -rf "$home"' EXIT
export DISPLAY=$display SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=$home
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done
"$here/scripts/prepare-home.sh" "$assets" "$home" >/dev/null

fail() { echo "FAIL: $1" >&2; exit 1; }

{
  printf '%s\r\n' alpha beta alpha
  for i in $(seq 32); do printf '<*sam%d\r\nBlank.wav\r\n22050\r\n//\r\n0\r\n' "$i"; done
} >"$home/gig.sng"

(cd "$home" && exec "$program") >"$home/out.txt" 2>&1 &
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

xdotool mousemove $((X + 407)) $((Y + 10)) click 1
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
status=0
wait "$app" || status=$?
app=
[ "$status" -eq 0 ] || fail "exit status $status: $(cat "$home/out.txt")"
[ -f "$home/temp/restore-point.txt" ] || fail "the first program left no restore point"
entries=$(sed -n '/^playlist /,/^slots /p' "$home/temp/restore-point.txt" | tr -d '\r' | sed -n '2,4p' | tr '\n' ' ')
[ "$entries" = "[ ] alpha [ ] beta [ ] alpha " ] || fail "the play list holds: $entries"
echo "the first program's play list holds the song"
