#!/usr/bin/env bash
# Times quitting the running program with several editors of fresh full-screen captures open: from
# the click on "Quit Vantle" until the process has ended. Then starts the program again and checks
# that every capture reached the history. Runs against private folders on an X display with a
# window manager (a 3840x2160 screen gives 4K captures), e.g.
#   eval "$(xsession start 62 3840x2160)"; scripts/quit-timing.sh build/vantle 5 picture.png
# The program runs on the cores in VANTLE_CORES (default 4,5). Needs xdotool and sqlite3; the
# optional picture is shown on the desktop so that the captures hold something to encode.
# With QUIT_PACKAGES=N (needs a picture and python3), N of the editors are saved documents of that
# picture (3840x2160, 200 annotations each), opened and edited before the captures; the quit then
# asks whether to save them, and the time runs from the Return that answers Save.
# With QUIT_SIGNAL=TERM (or INT, HUP) the process is sent that signal with Settings open instead of
# the menu's Quit, e.g. QUIT_SIGNAL=TERM scripts/quit-timing.sh build/vantle 0.
# Where the time goes: QUIT_LOG=file keeps the program's log (with QT_MESSAGE_PATTERN='%{time
# process} %{threadid} %{category}: %{message}' each line has its time), QUIT_TRACE=file records the
# system calls of every thread from before the answer (strace), QUIT_PERF=file a profile (perf, with
# call graphs; QUIT_PERF_CALLS=-g takes frame pointers instead of the heavier stack copies).
set -euo pipefail
program=$(realpath "${1:-build/vantle}")
editors=${2:-5}
picture=${3:-}
packages=${QUIT_PACKAGES:-0}
cores=${VANTLE_CORES:-4,5}
[ -n "${DISPLAY:-}" ] || { echo "needs DISPLAY" >&2; exit 2; }

root=$(mktemp -d)
pid=
viewer=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  [ -n "$viewer" ] && kill "$viewer" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT
for d in home config data cache runtime; do mkdir -m 700 -p "$root/$d"; done
export HOME=$root/home XDG_CONFIG_HOME=$root/config XDG_DATA_HOME=$root/data \
  XDG_CACHE_HOME=$root/cache XDG_RUNTIME_DIR=$root/runtime
export QT_LOGGING_RULES=${QT_LOGGING_RULES:-"app.vantle.editor.info=true"}
mkdir -p "$root/config/Vantle"
echo '{"shell.welcomeDone": true, "privacy.analytics": false, "general.showHome": false}' \
  >"$root/config/Vantle/defaults.json"

if [ -n "$picture" ]; then
  display -geometry +0+0 -backdrop "$picture" &
  viewer=$!
  sleep 2
fi

start() {
  taskset -c "$cores" "$program" >>"$root/log.txt" 2>&1 &
  pid=$!
  sleep 3
}
shots() { xdotool search --onlyvisible --name '^Shot ' 2>/dev/null | wc -l; }

# A saved document of the picture with 200 arrows, as the editor writes one.
make_package() {
  mkdir -p "$1/images"
  convert "$picture" -resize 3840x2160! -depth 8 -type TrueColor "PNG24:$1/base.png"
  python3 - "$1/document.json" <<'PY'
import json, random, sys, uuid
random.seed(sys.argv[1])
arrows = []
for i in range(200):
    x, y = random.uniform(0, 1800), random.uniform(0, 1000)
    arrows.append({"color": {"a": 1, "b": 0.2, "g": 0.3, "r": 0.9}, "corner": 0, "curved": False, "fill": 0,
        "fontSize": 26, "id": str(uuid.uuid4()).upper(), "kind": "arrow", "number": 1, "opacity": 1,
        "param": 0, "points": [[x, y], [x + 80, y + 40]], "rect": [[x, y], [80, 40]],
        "seed": random.uniform(0, 100), "shadow": True, "stroke": "normal", "text": "", "width": 8})
json.dump({"annotations": arrows, "context": {}, "date": "2026-12-17T08:30:00Z", "format": "vantle",
    "hasAlpha": False, "images": [], "scale": 2, "version": 1}, open(sys.argv[1], "w"), indent=4)
PY
}
# An arrow across the front window, dragged as a person would.
draw_arrow() {
  w=$(xdotool getactivewindow)
  xdotool windowmove --sync "$w" 100 100
  xdotool mousemove 800 600 mousedown 1 mousemove 1200 800 mousemove 1600 1000 mouseup 1
  sleep 0.3
}

start
for i in $(seq "$packages"); do
  make_package "$root/home/Document $i.vantle"
  cp "$root/home/Document $i.vantle/document.json" "$root/home/Document $i.json"
  "$program" "$root/home/Document $i.vantle"
  for _ in $(seq 200); do xdotool search --onlyvisible --name "^Document $i" >/dev/null 2>&1 && break; sleep 0.05; done
  # A drag before the editor takes the pointer is lost (the document is then not edited).
  sleep 1.5
  draw_arrow
done
for i in $(seq $((editors - packages))); do
  "$program" "vantle://grab/fullscreen"
  for _ in $(seq 200); do [ "$(shots)" -ge "$i" ] && break; sleep 0.05; done
  draw_arrow
done
[ "$(shots)" -eq $((editors - packages)) ] || { echo "only $(shots) captures opened" >&2; exit 1; }
sleep 1

answered=answer
if [ -n "${QUIT_SIGNAL:-}" ]; then
  answered=signal
  # The system asks instead (the end of the session, a service manager): Settings open, then the
  # signal; the time runs from the signal.
  "$program" "vantle://settings"
  for _ in $(seq 200); do xdotool search --onlyvisible --name 'Settings|Cài đặt' >/dev/null 2>&1 && break; sleep 0.05; done
  sleep 1
  answer() { kill -s "$QUIT_SIGNAL" "$pid"; }
else
  # "Quit Vantle" in the front editor's Vantle menu (the window sits at 100,100).
  w=$(xdotool getactivewindow)
  xdotool windowactivate --sync "$w" windowmove --sync "$w" 100 100
  xdotool mousemove 129 128 click 1
  sleep 0.8
  xdotool mousemove 168 219
  sleep 0.3
  if [ "$packages" -gt 0 ]; then
    # The save prompt: its Return answers Save.
    xdotool click 1
    sleep 1.5
    answer() { xdotool key Return; }
  else
    answer() { xdotool click 1; }
  fi
fi
load=$(uptime | sed 's/.*load average: //')
tracer=
if [ -n "${QUIT_TRACE:-}" ]; then
  strace -f -tt -T -p "$pid" -o "$QUIT_TRACE" 2>/dev/null &
  tracer=$!
  sleep 1
elif [ -n "${QUIT_PERF:-}" ]; then
  perf record -q -F 4000 ${QUIT_PERF_CALLS:---call-graph dwarf,16384} -p "$pid" -o "$QUIT_PERF" 2>/dev/null &
  tracer=$!
  sleep 1
fi
# The memory the process gives back as it ends: most of what its end costs the system.
memory=$(awk '/^(RssAnon|RssShmem):/ {printf "%s%s %d MB", sep, $1, $2 / 1024; sep = ", "}' "/proc/$pid/status")
start_ns=$(date +%s%N)
answer
while kill -0 "$pid" 2>/dev/null; do sleep 0.002; done
end_ns=$(date +%s%N)
wait "$pid" 2>/dev/null || true
pid=
if [ -n "$tracer" ]; then wait "$tracer" 2>/dev/null || true; fi
echo "${QUIT_SIGNAL:+SIG$QUIT_SIGNAL, }quit with $editors editors ($packages documents saved): process ended $(((end_ns - start_ns) / 1000000)) ms after the $answered (load $load; $memory)"
grep -h "quit:" "$root/log.txt" || true
if [ -n "${QUIT_LOG:-}" ]; then cp "$root/log.txt" "$QUIT_LOG"; fi

# The next launch files what the quit left; every capture is then in the history.
start
left=0
for _ in $(seq 120); do
  left=$(find "$root/data" -maxdepth 3 -path '*Pending History/*.vantle' 2>/dev/null | wc -l)
  [ "$left" -eq 0 ] && break
  sleep 0.25
done
sleep 1
rows=$(sqlite3 "$root/data/Vantle/history.sqlite" 'SELECT count(*) FROM shots' 2>/dev/null || echo "?")
echo "after the next launch: $rows history rows, $left packages left"
for i in $(seq "$packages"); do
  if cmp -s "$root/home/Document $i.json" "$root/home/Document $i.vantle/document.json"; then
    echo "Document $i.vantle was NOT saved"
  else
    echo "Document $i.vantle was saved with the edit"
  fi
done
