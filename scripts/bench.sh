#!/usr/bin/env bash
# make bench: every benchmark, each printing its figures against a baseline
# measured in the same run.
#   bench.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# The kit import benchmark reads Debian's Hydrogen drum kits.
"$here/scripts/install-deps.sh" bench

echo "== start-up"
"$here/bench/startup.sh" "$build"
echo
echo "== kit load"
"$build/bench/bench_kit_load" "$build/assets/power.dxg"
for program in "$build"/bench/bench_*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  case "$(basename "$program")" in
    bench_baseline_window|bench_kit_load) continue ;;
  esac
  echo
  echo "== $(basename "$program")"
  "$program" "$build/assets"
done
