#!/usr/bin/env bash
# How long the running program takes to encode and write a full-screen shot, as its own
# "save: queued …, encoded …, written …" log line tells it: a private X server shows a UI-like or a
# photo-like screen, vantle runs against private folders with "After capture" set to save, and
# vantle://grab/fullscreen?then=save links ask for the shots one after another. Prints each save's
# line (after one left out, the program's first), then the median, least and most of "encoded" per
# screen, with the machine's load.
#   scripts/save-timing.sh [build folder] [saves] [display number] [screens]
#   screens: "ui-1920x1080 photo-3840x2160" by default (kind-WIDTHxHEIGHT, kind ui or photo).
#   SAVE_CPUS="6,7" pins the program to those processors (taskset); SAVE_KEEP=1 keeps the logs.
#   SAVE_PERF=1 records a profile of the program during the saves (perf.data in the work folder).
#   SAVE_GAP=6 waits that many seconds between saves (1.5 by default): past the trims after a
#   capture, each save meets the memory given back, as saves a while apart do.
#   The program's first save is printed apart, as "first:".
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
count="${2:-10}"
gap="${SAVE_GAP:-1.5}"
display="${3:-70}"
screens="${4:-ui-1920x1080 photo-3840x2160}"
program="$build/vantle"
[ -x "$program" ] || { echo "save-timing: build the vantle target first" >&2; exit 1; }
command -v convert >/dev/null || { echo "save-timing: ImageMagick (convert, display) is needed" >&2; exit 1; }
pin=()
[ -n "${SAVE_CPUS:-}" ] && pin=(taskset -c "$SAVE_CPUS")

tool=save-timing
work="$(mktemp -d)"
app="" xvfb="" bus="" viewer="" perf=""
# shellcheck source=lib/private-desktop.sh
. "$root/scripts/lib/private-desktop.sh"
stop_perf() {
  [ -n "$perf" ] && { kill -INT "$perf" 2>/dev/null || true; wait "$perf" 2>/dev/null || true; }
  perf=""
}
cleanup() {
  stop_perf
  stop_app
  stop_display
  [ -n "$bus" ] && kill "$bus" 2>/dev/null || true
  wait 2>/dev/null || true
  [ -n "${SAVE_KEEP:-}" ] && echo "save-timing: kept $work" >&2 || rm -rf "$work"
}
trap cleanup EXIT

# A desktop application's window (title bar, side panel, two columns of small text, buttons) or
# a photo-like fractal, at the given size.
screen_image() {
  local kind="$1" width="$2" height="$3" file="$work/screen-$1-$2x$3.png"
  if [ "$kind" = ui ]; then
    local lines=$(((height - 120) / 22)) side="" body="" i
    for i in $(seq "$lines"); do
      side+="Folder $i"$'\n'
      body+="Invoice $i  the quick brown fox jumps over the lazy dog, total 1.250.000 paid on 12 June"$'\n'
    done
    convert -size "${width}x${height}" xc:'#F4F5F7' \
      -fill '#2B3A67' -draw "rectangle 0,0 $width,56" \
      -fill '#E3E6EC' -draw "rectangle 0,56 280,$height" \
      -fill white -draw "rectangle 300,80 $((width - 20)),$((height - 20))" \
      -fill '#3D7BFF' -draw "roundrectangle $((width - 380)),120 $((width - 40)),160 8,8" \
      -fill '#FF6B3D' -draw "roundrectangle $((width - 380)),180 $((width - 40)),220 8,8" \
      -font DejaVu-Sans -pointsize 13 -fill '#333A48' -annotate +20+100 "$side" \
      -fill '#1C2238' -annotate +330+120 "$body" "$file"
  else
    convert -size "${width}x${height}" -seed 7 plasma:fractal -blur 0x1 "$file"
  fi
  echo "$file"
}

mkdir -p "$work/run-bus"
bus_address="unix:path=$work/run-bus/bus"
dbus-daemon --session --nofork --address="$bus_address" >/dev/null 2>&1 &
bus=$!
export DBUS_SESSION_BUS_ADDRESS="$bus_address"
echo "load before: $(uptime)"
for screen in $screens; do
  kind="${screen%%-*}"
  size="${screen#*-}"
  width="${size%x*}"
  height="${size#*x}"
  image="$(screen_image "$kind" "$width" "$height")"
  start_display "$width" "$height"
  show_screen "$image"
  fresh_home '{ "general.afterCapture": "save", "save.format": "png", "shell.welcomeDone": true,
  "general.showHome": false, "general.shutterSound": false, "privacy.analytics": false }'
  log="$work/vantle-$screen.log"
  QT_LOGGING_RULES="app.vantle*.info=true" "${pin[@]}" "$program" >"$log" 2>&1 &
  app=$!
  sleep 8
  if [ -n "${SAVE_PERF:-}" ]; then
    perf record -g -F 2000 -p "$app" -o "$work/perf-$screen.data" >/dev/null 2>&1 &
    perf=$!
    sleep 1
  fi
  # One shot first, left out of the figures: the program's first capture also wakes what it
  # prepares lazily, and a link that comes while it still starts up is turned away.
  for _ in $(seq "$((count + 1))"); do
    "$program" "vantle://grab/fullscreen?then=save" >/dev/null 2>&1 || true
    sleep "$gap"
  done
  sleep 2
  stop_perf
  stop_app
  echo "$screen, $count saves ${gap} s apart:"
  { grep -o 'save: queued.*' "$log" || true; } | head -n 1 | sed 's/^/  first: /'
  { grep -o 'save: queued.*' "$log" || true; } | tail -n +2 | sed 's/^/  /'
  { grep -o 'save: queued.*' "$log" || true; } | tail -n +2 | grep -o 'encoded [0-9.]*' | awk '{ print $2 }' |
    sort -n | awk -v s="$screen" '
    { v[NR] = $1 } END { if (NR) printf "  %s encoded: median %.1f ms, least %.1f, most %.1f (%d saves)\n",
      s, (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[1], v[NR], NR }'
  stop_display
done
echo "load after: $(uptime)"
