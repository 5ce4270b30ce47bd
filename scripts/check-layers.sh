#!/usr/bin/env bash
# Checks that the core's folders include one way, lowest layer first:
#
#   common/        includes common/ only
#   controls/      common/, controls/
#   sound/mixer/   sound/mixer/ only: the platform knows no file or window
#   sound/         common/, sound/ (with sound/mixer/)
#   kits/ samples/ sequencer/ library/ render/ app/
#                  any of the above and each other, but no view (*View.h)
#                  and nothing of ui/: the windows' logic has no screen
#   render/cli/    common/, render/: drumtide-render renders from plain
#                  values, through the render's own entry points
#
# Views (*View.cpp, *View.h) and ui/ may include anything.  Prints each
# include that goes the wrong way and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

allowed_for() {
  case "$1" in
    common/*) echo "common" ;;
    controls/*) echo "common controls" ;;
    sound/mixer/*) echo "sound/mixer" ;;
    sound/*) echo "common sound" ;;
    render/cli/*) echo "common render" ;;
    kits/* | samples/* | sequencer/* | library/* | render/* | app/*)
      echo "common controls sound kits samples sequencer library render app" ;;
  esac
}

status=0
while IFS= read -r file; do
  case "$file" in
    *View.cpp | *View.h | ui/*) continue ;;
  esac
  allowed=$(allowed_for "$file")
  [ -n "$allowed" ] || continue
  while IFS=: read -r line target; do
    ok=no
    for folder in $allowed; do
      case "$target" in "$folder"/*) ok=yes ;; esac
    done
    case "$target" in *View.h) ok=no ;; esac
    if [ "$ok" = no ]; then
      echo "$file:$line: includes \"$target\", which its layer may not use"
      status=1
    fi
  done < <(grep -n '^#include "[a-z]*/' "$file" | sed 's/^\([0-9]*\):#include "\([^"]*\)".*/\1:\2/')
done < <(git ls-files 'common/*' 'controls/*' 'sound/*' 'kits/*' 'samples/*' 'sequencer/*' 'library/*' \
           'render/*' 'app/*' | grep -E '\.(cpp|h)$')
exit $status
