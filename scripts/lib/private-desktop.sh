# Pieces shared by the scripts that run the real program on a private X server showing one picture,
# against private folders. The sourcing script sets `tool` (the name its messages start with),
# `work` (its scratch folder) and `display` (a free display number), and keeps the process ids of
# what it starts in `app`, `xvfb` and `viewer`.

# Ends the program; one that does not end on its own within a few seconds is ended hard.
stop_app() {
  if [ -n "$app" ]; then
    kill "$app" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
  fi
  app=""
}

start_display() {
  local width="$1" height="$2"
  if [ -e "/tmp/.X11-unix/X$display" ]; then
    echo "$tool: display :$display is taken; give another number" >&2
    exit 1
  fi
  Xvfb ":$display" -screen 0 "${width}x${height}x24" -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  export DISPLAY=":$display"
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
}

# Shows the image in a window that covers the screen (a bare root window is captured black) and
# checks that the screen shows it: neither screen is black in its middle.
show_screen() {
  local image="$1" got
  display -immutable -borderwidth 0 -geometry +0+0 "$image" >/dev/null 2>&1 &
  viewer=$!
  for _ in $(seq 100); do
    got="$(import -window root -gravity center -crop 1x1+0+0 -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-F]\{6\}' | head -1)"
    [ -n "$got" ] && [ "$got" != "#000000" ] && return 0
    sleep 0.2
  done
  echo "$tool: the screen does not show $image" >&2
  exit 1
}

stop_display() {
  [ -n "$viewer" ] && { kill "$viewer" 2>/dev/null || true; wait "$viewer" 2>/dev/null || true; }
  viewer=""
  [ -n "$xvfb" ] && { kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; }
  xvfb=""
  rm -f "/tmp/.X$display-lock"
}

# Empty private folders for the program, with the given settings (a JSON object) as its defaults.
fresh_home() {
  rm -rf "$work/home" "$work/config" "$work/data" "$work/cache" "$work/run"
  export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
  export XDG_RUNTIME_DIR="$work/run" XDG_PICTURES_DIR="$work/home/Pictures"
  mkdir -p "$HOME" "$XDG_CONFIG_HOME/Vantle" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$XDG_PICTURES_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  printf '%s\n' "$1" >"$XDG_CONFIG_HOME/Vantle/defaults.json"
}
