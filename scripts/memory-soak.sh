#!/usr/bin/env bash
# Resident memory of the real program over many full-screen captures, each saved to a file.
# Starts a private X server of the given size, runs vantle against private folders, asks for the
# captures through vantle:// links (each one a second launch that hands the link over), and
# prints the resident set size (VmRSS) after start, after the captures and 10 s after the last.
#   scripts/memory-soak.sh [build folder] [width] [height] [captures] [display number]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
width="${2:-1920}"
height="${3:-1080}"
count="${4:-50}"
display="${5:-97}"
program="$build/vantle"
[ -x "$program" ] || { echo "memory-soak: build the vantle target first" >&2; exit 1; }

work="$(mktemp -d)"
cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb ":$display" -screen 0 "${width}x${height}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
export DISPLAY=":$display"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
export XDG_RUNTIME_DIR="$work/run" XDG_PICTURES_DIR="$work/home/Pictures"
mkdir -p "$HOME" "$XDG_CONFIG_HOME/Vantle" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$XDG_PICTURES_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# Saved to files, no onboarding, no sounds: the capture path alone.
cat > "$XDG_CONFIG_HOME/Vantle/defaults.json" <<JSON
{ "general.afterCapture": "save", "onboarding.done": true, "welcome.shown": true, "sound.enabled": false }
JSON

rss() { awk '/VmRSS/ { printf "%.1f MB", $2 / 1024 }' "/proc/$app/status"; }

"$program" >"$work/vantle.log" 2>&1 &
app=$!
sleep 10
echo "start (10 s after launch): $(rss)"
for i in $(seq "$count"); do
  "$program" "vantle://grab/fullscreen?then=save" >/dev/null 2>&1 || true
  sleep 1.2
done
echo "after $count captures at ${width}x${height}: $(rss)"
sleep 10
echo "10 s after the last capture: $(rss)"
saved=$(find "$HOME" -type f \( -name "*.png" -o -name "*.jpg" \) | wc -l)
echo "files saved: $saved"
