# Sourced by the desktop journeys (SCRIPT PROGRAM ASSETS_DIR): a private Xvfb
# display, a fresh working folder prepared from ASSETS_DIR in $home, and the
# program's path in $program.  A build that did not make the program skips
# the test (77).  On exit the program ($app), the display and the folder go.
[ -x "$1" ] || { echo "skipped: $1 was not built"; exit 77; }
program=$(realpath "$1")
assets=$(realpath "$2")
here=$(cd "$(dirname "$0")/../.." && pwd)
home=$(mktemp -d)
app=
xvfb=
trap 'kill -9 $app 2>/dev/null || true; kill $xvfb 2>/dev/null || true; rm -rf "$home" "$home.display"' EXIT
# DRUMTIDE_TEST_DISPLAY picks the display number.  Otherwise Xvfb takes the
# first free one and says which (-displayfd), so journeys run side by side
# never share a display.
if [ -n "${DRUMTIDE_TEST_DISPLAY:-}" ]; then
  display=$DRUMTIDE_TEST_DISPLAY
  Xvfb "$display" -screen 0 1024x768x24 -noreset >/dev/null 2>&1 &
  xvfb=$!
else
  Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset 3>"$home.display" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 200); do [ -s "$home.display" ] && break; sleep 0.05; done
  [ -s "$home.display" ] || { echo "FAIL: Xvfb did not start" >&2; exit 1; }
  display=:$(head -1 "$home.display")
fi
# make test runs everything else offscreen; this program is on the display.
export DISPLAY=$display SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=$home QT_QPA_PLATFORM=xcb
# Under the sanitizers the program's exit status is what is checked here;
# leaks in the X and font libraries it leaves to the test programs' runs.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done
"$here/scripts/prepare-home.sh" "$assets" "$home" >/dev/null
