#!/usr/bin/env bash
# Start-up time: from process start until its main window is mapped, and
# the resident memory then, for Drumtide and for a bare Qt window (the
# baseline), each the median of several runs on a private Xvfb display.
#   startup.sh BUILD_DIR [RUNS]
# BENCH_DISPLAY picks the display number (default: one of :90 to :98).
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-7}
display=${BENCH_DISPLAY:-:$((90 + RANDOM % 9))}
Xvfb "$display" -noreset -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$home"' EXIT
home=$(mktemp -d)
"$(dirname "$0")/../scripts/prepare-home.sh" "$build/assets" "$home"
export DISPLAY=$display SDL_AUDIODRIVER=dummy
# The display must answer before the first program starts, or that program
# ends at once and its window never shows.
for _ in $(seq 500); do
  xdotool getdisplaygeometry >/dev/null 2>&1 && break
  sleep 0.01
done

# Prints "milliseconds kilobytes" for one start of a program whose window
# has the given title.
measure() {
  local title=$1; shift
  local start end pid rss
  start=$(date +%s%N)
  (cd "$home" && exec "$@") >/dev/null 2>&1 &
  pid=$!
  until xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; do
    if ! kill -0 $pid 2>/dev/null; then
      echo "startup.sh: $1 ended before its window showed" >&2
      exit 1
    fi
    sleep 0.002
  done
  end=$(date +%s%N)
  sleep 0.3
  rss=$(awk '/VmHWM/ {print $2}' /proc/$pid/status)
  kill $pid; wait $pid 2>/dev/null || true
  echo "$(( (end - start) / 1000000 )) $rss"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

declare -a base_ms base_kb app_ms app_kb
for _ in $(seq "$runs"); do
  result=$(measure "Baseline Window" "$build/bench/bench_baseline_window") || exit 1
  read -r ms kb <<<"$result"
  base_ms+=("$ms"); base_kb+=("$kb")
  result=$(measure "Drumtide Pro v6.0" "$build/drumtide") || exit 1
  read -r ms kb <<<"$result"
  app_ms+=("$ms"); app_kb+=("$kb")
done
bm=$(printf '%s\n' "${base_ms[@]}" | median); bk=$(printf '%s\n' "${base_kb[@]}" | median)
am=$(printf '%s\n' "${app_ms[@]}" | median); ak=$(printf '%s\n' "${app_kb[@]}" | median)
echo "start-up to main window shown (median of $runs runs):"
echo "  bare Qt window (baseline): ${bm} ms, peak resident $((bk / 1024)) MB"
echo "  drumtide:                  ${am} ms, peak resident $((ak / 1024)) MB"
awk -v a="$am" -v b="$bm" -v ak="$ak" -v bk="$bk" \
  'BEGIN { printf "  ratio drumtide / baseline: time %.2f, memory %.2f\n", a / b, ak / bk }'
