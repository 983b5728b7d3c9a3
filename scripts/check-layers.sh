#!/usr/bin/env bash
# A module may include only modules at or below its own layer; anything above goes through the hub.
# One grep over every include line and one awk pass, so the check costs well under a second.
set -euo pipefail
root=${1:-.}
cd "$root"
modules=(Platform KivKit KivCapture KivEditor KivOCR KivFloat KivPlus KivShell)
present=()
for module in "${modules[@]}"; do
  [ -d "$module" ] && present+=("$module")
done
[ ${#present[@]} -gt 0 ] || exit 0

status=0
grep -rn -E '^\s*#\s*include\s*"[A-Za-z]+/' "${present[@]}" --include='*.h' --include='*.cpp' |
  awk '
    BEGIN {
      allowed["Platform"] = " Platform "
      allowed["KivKit"] = " Platform KivKit "
      allowed["KivCapture"] = " Platform KivKit KivCapture "
      allowed["KivEditor"] = " Platform KivKit KivEditor "
      allowed["KivOCR"] = " Platform KivKit KivOCR "
      allowed["KivFloat"] = " Platform KivKit KivCapture KivEditor KivOCR KivFloat "
      allowed["KivPlus"] = " Platform KivKit KivCapture KivEditor KivOCR KivPlus "
      allowed["KivShell"] = " Platform KivKit KivCapture KivEditor KivOCR KivFloat KivPlus KivShell "
      known = " Platform KivKit KivCapture KivEditor KivOCR KivFloat KivPlus KivShell Vantle "
      bad = 0
    }
    {
      # path:line:#include "Target/..."
      split($0, parts, ":")
      file = parts[1]
      split(file, segments, "/")
      module = segments[1]
      line = $0
      sub(/^[^"]*"/, "", line)
      split(line, target, "/")
      if (index(known, " " target[1] " ") == 0)
        next
      if (index(allowed[module], " " target[1] " ") == 0) {
        printf "upward include: %s:%s includes %s\n", file, parts[2], substr(line, 1, index(line, "\"") - 1) > "/dev/stderr"
        bad = 1
      }
    }
    END { exit bad }
  ' || status=1

if [ -d Platform ] &&
  grep -rn -E '^\s*#\s*include\s*<(xcb/|X11/|tesseract/|libsecret/|sqlite3)' Platform --include='*.h' >&2; then
  echo "Platform headers must not include system library headers (above)" >&2
  status=1
fi
exit $status
