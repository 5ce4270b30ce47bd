#!/usr/bin/env bash
# Runs each fuzz target of a fuzz build for FUZZ_SECONDS seconds (default
# 60), one after the other, and prints executions and coverage per target.
# Usage: fuzz/run-fuzzers.sh [BUILD_FOLDER] [READER...]
#
# A target's corpus grows in BUILD/fuzz/corpus/<reader>; it starts from the
# seeds the build wrote and the inputs kept in fuzz/regressions/<reader>.
# Crashes, hangs, leaks and oversized allocations are written to
# BUILD/fuzz/artifacts/<reader>/ and make the run fail.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-fuzz}" && pwd)
shift || true
seconds=${FUZZ_SECONDS:-60}
readers=("$@")
if [ ${#readers[@]} -eq 0 ]; then
  for target in "$build"/fuzz/fuzz_*; do
    readers+=("$(basename "$target" | sed 's/^fuzz_//')")
  done
fi

export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
failed=()
printf '%-11s %10s %8s %8s %9s  %s\n' reader runs cov ft exec/s result
for reader in "${readers[@]}"; do
  target=$build/fuzz/fuzz_$reader
  corpus=$build/fuzz/corpus/$reader
  artifacts=$build/fuzz/artifacts/$reader
  log=$build/fuzz/$reader.log
  mkdir -p "$corpus" "$artifacts"
  # The targets that start the program work in a folder of their own, so
  # every path handed to libFuzzer is absolute.
  inputs=("$corpus" "$build/fuzz/seeds/$reader")
  [ -d "$root/fuzz/regressions/$reader" ] && inputs+=("$root/fuzz/regressions/$reader")
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512 \
    -max_len=8192 -print_final_stats=1 -artifact_prefix="$artifacts/" "${inputs[@]}" >"$log" 2>&1
  status=$?
  last=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -1)
  runs=$(grep -oE 'stat::number_of_executed_units:[[:space:]]+[0-9]+' "$log" | grep -oE '[0-9]+$')
  cov=$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$last")
  ft=$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$last")
  rate=$(grep -oE 'stat::average_exec_per_sec:[[:space:]]+[0-9]+' "$log" | grep -oE '[0-9]+$')
  result=ok
  if [ $status -ne 0 ]; then
    result="FAILED (see $log)"
    failed+=("$reader")
  fi
  printf '%-11s %10s %8s %8s %9s  %s\n' "$reader" "${runs:-?}" "${cov:-?}" "${ft:-?}" "${rate:-?}" "$result"
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "Fuzzing found failures in: ${failed[*]}" >&2
  for reader in "${failed[@]}"; do
    echo "--- $reader" >&2
    grep -E 'ERROR|SUMMARY|Test unit written' "$build/fuzz/$reader.log" | head -5 >&2
  done
  exit 1
fi
