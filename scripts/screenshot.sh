#!/usr/bin/env bash
# Takes the README's screenshot: the real program on a private Xvfb display,
# a few cells filled in by the mouse, saved to docs/screenshot.png.
#   screenshot.sh BUILD_DIR [OUT.png]
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
out=${2:-$here/docs/screenshot.png}
display=:$((70 + RANDOM % 9))
home=$(mktemp -d)
Xvfb "$display" -screen 0 1000x700x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $app $xvfb 2>/dev/null || true; rm -rf "$home"' EXIT
"$here/scripts/prepare-home.sh" "$build/assets" "$home"
export DISPLAY=$display SDL_AUDIODRIVER=dummy
sleep 0.5
(cd "$home" && exec "$build/drumtide") >/dev/null 2>&1 &
app=$!
until xdotool search --onlyvisible --name '^Drumtide Pro v6.0$' >/dev/null 2>&1; do sleep 0.05; done
sleep 0.5
read -r x y < <(xdotool search --onlyvisible --name '^Drumtide Pro v6.0$' getwindowgeometry |
  awk '/Position/ { split($2, p, ","); print p[1], p[2] }')
read -r kx ky < <(xdotool search --onlyvisible --name 'Kit List' getwindowgeometry |
  awk '/Position/ { split($2, p, ","); print p[1], p[2] }')
click() { xdotool mousemove "$1" "$2" click 1; sleep 0.1; }
# Kick on the beats of channel 1, the snare on 5 and 13, hats on every other step.
click $((kx + 20)) $((ky + 41))
for step in 1 5 9 13; do click $((x + 62 + 85)) $((y + 172 + 7 + (step + 1) * 15)); done
click $((kx + 20)) $((ky + 73))
for step in 5 13; do click $((x + 62 + 142)) $((y + 172 + 7 + (step + 1) * 15)); done
click $((kx + 20)) $((ky + 105))
for step in 1 3 5 7 9 11 13 15; do click $((x + 62 + 256)) $((y + 172 + 7 + (step + 1) * 15)); done
xdotool mousemove $((x + 270)) $((y + 2))
sleep 0.3
import -window root -crop 720x540+$((x - 110))+$((y - 20)) "$out"
echo "wrote $out"
