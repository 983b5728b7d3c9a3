#!/usr/bin/env bash
# Runs every test with CTest. Tests that need an X server get a private Xvfb with a window manager
# when no display is set; keychain tests get a private D-Bus session with an unlocked keyring.
# Arguments after the build folder go to CTest (scripts/run-tests.sh build -R HistoryStore).
set -euo pipefail
build=${1:-build}
shift || true
jobs=${JOBS:-$(nproc)}
here=$(cd "$(dirname "$0")" && pwd)
state=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$state"
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 130); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
  done
  Xvfb "$display" -screen 0 1920x1080x24 +extension RANDR +extension DPMS -nolisten tcp >"$state/xvfb.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
  export DISPLAY=$display
  openbox >"$state/openbox.log" 2>&1 &
  pids+=($!)
  sleep 0.3
fi

# The tests' X server is a plain one even when the developer's desktop is a Wayland session.
unset WAYLAND_DISPLAY XDG_SESSION_TYPE
export VANTLE_TEST_STATE="$state"
# Not exec: the EXIT trap must still stop the X server and window manager afterwards.
status=0
dbus-run-session -- bash "$here/run-ctest.sh" "$build" "$jobs" "$@" || status=$?
exit $status
