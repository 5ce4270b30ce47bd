#!/usr/bin/env bash
# Checks that the core's folders include one way, lowest layer first:
#
#   common/        includes common/ only
#   controls/      common/, controls/
#   sound/mixer/   sound/mixer/ only: the platform knows no file or window
#   sound/         common/, sound/ (with sound/mixer/)
#   music/         common/, music/, and no Qt header: the music as plain
#                  values knows no window, sound device or widget
#   kits/ samples/ sequencer/ library/ render/ app/
#                  any of the above and each other, but no view (*View.h)
#                  and nothing of ui/: the windows' logic has no screen
#   render/cli/    common/, music/, render/: drumtide-render renders from
#                  plain values, through the render's own entry points
#   sequencer/ library/ render/ kits/
#                  not the sample editor (samples/SampleEditor.h) nor the
#                  slot drawer (samples/ExtraSamples.h): the slots, their
#                  files and their buttons' captions are the slot bank's
#                  (samples/SlotBank.h), and the song, the pattern and the
#                  kit are the music's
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
    music/*) echo "common music" ;;
    render/cli/*) echo "common music render" ;;
    kits/* | samples/* | sequencer/* | library/* | render/* | app/*)
      echo "common controls sound music kits samples sequencer library render app" ;;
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
  case "$file" in
    sequencer/* | library/* | render/* | kits/*)
      while IFS=: read -r line target; do
        echo "$file:$line: includes \"$target\": the slots are the slot bank's, not a slot window's"
        status=1
      done < <(grep -nE '^#include "samples/(SampleEditor|ExtraSamples).h"' "$file" | sed 's/^\([0-9]*\):#include "\([^"]*\)".*/\1:\2/')
      ;;
  esac
  case "$file" in
    music/*)
      while IFS=: read -r line target; do
        echo "$file:$line: includes <$target>, but the music knows no Qt"
        status=1
      done < <(grep -n '^#include <Q' "$file" | sed 's/^\([0-9]*\):#include <\([^>]*\)>.*/\1:\2/')
      ;;
  esac
done < <(git ls-files 'common/*' 'controls/*' 'sound/*' 'music/*' 'kits/*' 'samples/*' 'sequencer/*' 'library/*' \
           'render/*' 'app/*' | grep -E '\.(cpp|h)$')
exit $status
