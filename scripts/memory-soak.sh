#!/usr/bin/env bash
# Memory and processor time of the real program over a burst of full-screen captures, each saved
# to a file, with the background text index on (its default).
# For each screen size and each kind of screen (text-like, photo-like), starts a private X server
# showing that screen, runs vantle against private folders, asks for the captures through vantle://
# links (each one a second launch that hands the link over), and prints private memory (pages no
# other process shares), PSS and RSS when idle, 10 s and 60 s after the last capture, the peak RSS
# of the launch (its warm-ups) and of the burst and what follows it apart, and the processor seconds
# the burst cost. With flameshot installed, the same burst by
# `flameshot full` is measured beside it, on the same screens.
#   scripts/memory-soak.sh [build folder] [captures] [display number] [sizes] [kinds]
#   sizes: "1920x1080 3840x2160" by default; kinds: "text photo" by default.
#   SOAK_ALONE=1 leaves flameshot out; SOAK_KEEP=1 keeps the work folder (logs) for a look;
#   SOAK_TIMELINE=1 prints the memory every 5 s after the burst with the shots the index has not
#   read yet; SOAK_SMAPS=folder keeps the mappings and allocator arenas there when idle, at +10 s
#   and at +60 s. SOAK_NO_INDEX=1 turns the background text index off, so that the capture path's
#   memory after the burst is read apart from the index's reading of the burst's shots.
#   SOAK_BASE=folder measures the vantle of another build (a base commit's) as "base", right
#   before this one on each screen, so that a change is read against its base at the same load.
set -euo pipefail
[ -n "${SOAK_TRACE:-}" ] && set -x
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
count="${2:-40}"
display="${3:-97}"
sizes="${4:-1920x1080 3840x2160}"
kinds="${5:-text photo}"
program="$build/vantle"
[ -x "$program" ] || { echo "memory-soak: build the vantle target first" >&2; exit 1; }
if [ -n "${SOAK_BASE:-}" ] && [ ! -x "$SOAK_BASE/vantle" ]; then
  echo "memory-soak: no vantle in $SOAK_BASE" >&2
  exit 1
fi
command -v convert >/dev/null || { echo "memory-soak: ImageMagick (convert, display) is needed" >&2; exit 1; }

tool=memory-soak
work="$(mktemp -d)"
app=""
xvfb=""
bus=""
viewer=""
# shellcheck source=lib/private-desktop.sh
. "$root/scripts/lib/private-desktop.sh"
cleanup() {
  stop_app
  [ -n "$viewer" ] && kill "$viewer" 2>/dev/null || true
  [ -n "$bus" ] && kill "$bus" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  [ -n "${SOAK_KEEP:-}" ] && echo "memory-soak: kept $work" >&2 || rm -rf "$work"
}
trap cleanup EXIT

# A screen of small text in two columns, or a photo-like fractal, at the given size.
screen_image() {
  local kind="$1" width="$2" height="$3" file="$work/screen-$1-$2x$3.png"
  if [ "$kind" = text ]; then
    local lines=$(((height - 40) / 22)) text="" i
    for i in $(seq "$lines"); do
      text+="Invoice $i  the quick brown fox jumps over the lazy dog, total 1.250.000 paid on 12 June 2025"$'\n'
    done
    convert -size "${width}x${height}" xc:white -font DejaVu-Sans -pointsize 15 -fill black \
      -annotate +20+28 "$text" -annotate "+$((width / 2 + 20))+28" "$text" "$file"
  else
    convert -size "${width}x${height}" -seed 7 plasma:fractal -blur 0x1 "$file"
  fi
  echo "$file"
}

# Private, PSS and RSS in MB, from the kernel's summary of the process's mappings, and the
# anonymous part (heaps, images, engines): the rest of private is pages of libraries, fonts and
# the program file that no other process happens to map now, which varies with what else runs.
memory() {
  awk '/^Rss:/ { rss = $2 } /^Pss:/ { pss = $2 } /^Private_(Clean|Dirty):/ { private += $2 }
       /^Anonymous:/ { anon = $2 }
       END { printf "private %6.1f MB  PSS %6.1f MB  RSS %6.1f MB  anon %6.1f MB", private / 1024, pss / 1024,
               rss / 1024, anon / 1024 }' \
    "/proc/$1/smaps_rollup"
}
peak() { awk '/VmHWM/ { printf "%.1f MB", $2 / 1024 }' "/proc/$1/status"; }
# Starts the peak over from the present RSS (the kernel's reset of the high-water mark).
reset_peak() { echo 5 >"/proc/$1/clear_refs" 2>/dev/null || true; }
# Processor seconds of the process and its threads so far.
cpu() { awk -v hz="$(getconf CLK_TCK)" '{ printf "%.1f", ($14 + $15) / hz }' "/proc/$1/stat"; }

# The process's mappings and, for vantle, its allocator's arenas (malloc_info through gdb), kept
# in $SOAK_SMAPS to find what the memory at a reading ($2: idle, 10, 60) is.
keep_mappings() {
  [ -n "${SOAK_SMAPS:-}" ] || return 0
  local file="$SOAK_SMAPS/$1-$label-$2"
  mkdir -p "$SOAK_SMAPS"
  cp "/proc/$app/smaps" "$file.smaps"
  if [ "$1" != flameshot ] && command -v gdb >/dev/null; then
    gdb -p "$app" -batch -ex "call (int) malloc_info(0, (void*) fopen(\"$file.malloc.xml\", \"w\"))" \
      -ex "call (int) fflush(0)" >/dev/null 2>&1 || true
  fi
}

# Private memory every 5 s over the minute after the burst, with the shots the index has not read
# yet (SOAK_TIMELINE=1).
timeline() {
  local at waiting
  for at in $(seq 5 5 60); do
    sleep 5
    running "$1" "after the burst" || return 1
    waiting="$(find "$XDG_DATA_HOME" -name history.sqlite -exec sqlite3 -readonly {} \
      'SELECT count(*) FROM shots WHERE indexed=0' \; 2>/dev/null | head -1)"
    printf '  %-9s +%-2d s      %s  not indexed %s\n' "$1" "$at" "$(memory "$app")" "${waiting:--}"
    if [ "$at" = 10 ]; then keep_mappings "$1" 10; fi
  done
}

launch_vantle() { "$program" >"$work/vantle-$label.log" 2>&1 & app=$!; }
capture_vantle() { "$program" "vantle://grab/fullscreen?then=save"; }
launch_base() { "$SOAK_BASE/vantle" >"$work/base-$label.log" 2>&1 & app=$!; }
capture_base() { "$SOAK_BASE/vantle" "vantle://grab/fullscreen?then=save"; }
launch_flameshot() { flameshot >"$work/flameshot-$label.log" 2>&1 & app=$!; }
capture_flameshot() { flameshot full -p "$XDG_PICTURES_DIR"; }

# Whether the program started for the burst still runs; when not, says so (with the last line it
# wrote: a peer that finds another instance of its own for this user, one outside this script's
# private session, hands over to it and ends) and the burst of that program is skipped.
running() {
  local name="$1" when="$2"
  kill -0 "$app" 2>/dev/null && [ -r "/proc/$app/smaps_rollup" ] && return 0
  wait "$app" 2>/dev/null || true
  app=""
  printf '  %-9s skipped: it ended %s (another instance of it for this user?): %s\n' "$name" "$when" \
    "$(tail -n 1 "$work/$name-$label.log" 2>/dev/null | cut -c1-160)"
  return 1
}

# Runs one burst of the program named $1 (launch_$1 starts it, capture_$1 takes one capture).
burst() {
  local name="$1" before after
  # Saved to files, no onboarding, no sounds: the capture path and the background index alone.
  local index=""
  [ -n "${SOAK_NO_INDEX:-}" ] && index=', "privacy.backgroundOCR": false'
  fresh_home "{ \"general.afterCapture\": \"save\", \"shell.welcomeDone\": true, \"general.showHome\": false, \"general.shutterSound\": false$index }"
  "launch_$name"
  sleep 10
  running "$name" "at its start" || return 0
  printf '  %-9s idle       %s  launch peak RSS %s\n' "$name" "$(memory "$app")" "$(peak "$app")"
  keep_mappings "$name" idle
  reset_peak "$app"
  before="$(cpu "$app")"
  for _ in $(seq "$count"); do
    "capture_$name" >/dev/null 2>&1 || true
    sleep 1.2
  done
  running "$name" "during the burst" || return 0
  if [ -n "${SOAK_TIMELINE:-}" ]; then
    timeline "$name" || return 0
  else
    sleep 10
    running "$name" "after the burst" || return 0
    printf '  %-9s +10 s      %s\n' "$name" "$(memory "$app")"
    keep_mappings "$name" 10
    sleep 50
  fi
  running "$name" "after the burst" || return 0
  after="$(cpu "$app")"
  printf '  %-9s +60 s      %s  burst peak RSS %s  CPU %s s for the burst\n' "$name" "$(memory "$app")" \
    "$(peak "$app")" "$(awk -v a="$after" -v b="$before" 'BEGIN { printf "%.1f", a - b }')"
  keep_mappings "$name" 60
  printf '  %-9s files saved: %s\n' "$name" \
    "$(find "$HOME" -type f \( -name "*.png" -o -name "*.jpg" \) | wc -l)"
  stop_app
}

mkdir -p "$work/run-bus"
bus_address="unix:path=$work/run-bus/bus"
dbus-daemon --session --nofork --address="$bus_address" >/dev/null 2>&1 &
bus=$!
export DBUS_SESSION_BUS_ADDRESS="$bus_address"
echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg)"
for size in $sizes; do
  width="${size%x*}"
  height="${size#*x}"
  for kind in $kinds; do
    image="$(screen_image "$kind" "$width" "$height")"
    start_display "$width" "$height"
    show_screen "$image"
    label="$kind-${width}x$height"
    echo "$count full-screen captures, ${width}x${height}, $kind-like screen:"
    [ -n "${SOAK_BASE:-}" ] && burst base
    burst vantle
    if [ -z "${SOAK_ALONE:-}" ] && command -v flameshot >/dev/null; then
      burst flameshot
    fi
    stop_display
  done
done
echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg)"
