#!/usr/bin/env bash
# A module may include only modules at or below its own layer; anything above goes through the hub.
set -euo pipefail
root=${1:-.}
declare -A allowed=(
  [Platform]="Platform"
  [KivKit]="Platform KivKit"
  [KivCapture]="Platform KivKit KivCapture"
  [KivEditor]="Platform KivKit KivEditor"
  [KivOCR]="Platform KivKit KivOCR"
  [KivFloat]="Platform KivKit KivCapture KivEditor KivOCR KivFloat"
  [KivPlus]="Platform KivKit KivCapture KivEditor KivOCR KivPlus"
  [KivShell]="Platform KivKit KivCapture KivEditor KivOCR KivFloat KivPlus KivShell"
)
modules="Platform KivKit KivCapture KivEditor KivOCR KivFloat KivPlus KivShell Vantle"
bad=0
for module in "${!allowed[@]}"; do
  [ -d "$root/$module" ] || continue
  while IFS= read -r line; do
    file=${line%%:*}
    target=$(sed -E 's/.*#include *"([^/"]+)\/.*/\1/' <<<"${line#*:}")
    case " $modules " in *" $target "*) ;; *) continue ;; esac
    case " ${allowed[$module]} " in
      *" $target "*) ;;
      *) echo "upward include: $file includes $target" >&2; bad=1 ;;
    esac
  done < <(grep -rn -E '^\s*#include *"[A-Za-z]+/' "$root/$module" --include='*.h' --include='*.cpp' | sed -E 's/:[0-9]+:/:/' || true)
done
if grep -rn -E '^\s*#include *<(xcb/|X11/|tesseract/|libsecret/|sqlite3)' "$root"/Platform --include='*.h' >/dev/null 2>&1; then
  echo "Platform headers must not include system library headers:" >&2
  grep -rn -E '^\s*#include *<(xcb/|X11/|tesseract/|libsecret/|sqlite3)' "$root"/Platform --include='*.h' >&2
  bad=1
fi
exit $bad
