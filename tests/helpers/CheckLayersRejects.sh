#!/usr/bin/env bash
# The layer check must fail on an upward include and on a system header in a Platform header, and
# name the file and what it includes; a tree that keeps to its layers passes.
set -uo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/Platform" "$tree/KivKit/UI" "$tree/KivShell/History" "$tree/KivEditor"
printf '#include "Platform/Log.h"\n' >"$tree/KivKit/UI/Fine.cpp"
printf '#include "KivKit/UI/Theme.h"\n#include "KivEditor/EditorHooks.h"\n' >"$tree/KivShell/History/Fine.cpp"
"$check" "$tree" 2>"$tree/out" || { echo "a sound tree was rejected:"; cat "$tree/out"; exit 1; }

printf '#include "KivKit/Lang.h"\n  #include "KivShell/History/HistoryStore.h"\n' >"$tree/KivEditor/Up.cpp"
if "$check" "$tree" 2>"$tree/out"; then echo "an upward include passed"; exit 1; fi
grep -q 'KivEditor/Up.cpp:2 includes KivShell/History/HistoryStore.h' "$tree/out" ||
  { echo "the message does not name the file and the include:"; cat "$tree/out"; exit 1; }
rm "$tree/KivEditor/Up.cpp"

printf '#pragma once\n#include <xcb/xcb.h>\n' >"$tree/Platform/Leaks.h"
if "$check" "$tree" 2>"$tree/out"; then echo "a system header in a Platform header passed"; exit 1; fi
grep -q 'Platform/Leaks.h:2' "$tree/out" || { echo "the message does not name the header:"; cat "$tree/out"; exit 1; }
exit 0
