#!/usr/bin/env bash
# `make lint`: the format check, the layers' include directions and
# clang-tidy's focused checks (.clang-tidy) over the program's own code.
# Usage: scripts/lint.sh BUILD_FOLDER   (configured; its compile commands
# name the files and their flags)
#        scripts/lint.sh --quick        (the format and the include
# directions only: seconds, where clang-tidy takes minutes)
set -euo pipefail
build=${1:-build}
cd "$(dirname "$0")/.."

echo "== format (make format fixes it)"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

echo "== include directions"
scripts/check-layers.sh

[ "$build" = --quick ] && exit 0

echo "== clang-tidy"
[ -f "$build/compile_commands.json" ] || cmake -S . -B "$build" >/dev/null
# The views and windows' logic, the sound layers and the renderer: the
# folders the program is built from.  Tests, benchmarks and the asset
# generator are checked for format only.
folders='common|controls|sound|music|kits|samples|sequencer|library|render|app|ui'
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
run-clang-tidy -quiet -p "$build" -j "$(nproc)" "^$(pwd)/($folders)/" >"$log" 2>&1 || status=$?
grep -v -E '^[0-9]+ warnings? (generated|treated as errors)|^Suppressed [0-9]+ warnings|^Use -header-filter|^clang-tidy(-[0-9]+)? |^$' "$log" || true
exit $status
