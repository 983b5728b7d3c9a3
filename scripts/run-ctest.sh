#!/usr/bin/env bash
# Inside the private D-Bus session: unlock a throw-away keyring, then run CTest. Display-free tests
# run in parallel; X11 tests share one server, so they run one at a time. Further arguments go to
# both CTest runs (for example -R HistoryStore to run a subset).
set -uo pipefail
build=$1
jobs=$2
shift 2
keyring_home="$VANTLE_TEST_STATE/keyring"
mkdir -p "$keyring_home"
eval "$(printf '\n' | XDG_DATA_HOME=$keyring_home gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
export GNOME_KEYRING_CONTROL SSH_AUTH_SOCK 2>/dev/null || true

cd "$build"
# CI logs are often read from their tail only: the failures of both runs are named again at the end.
failed_log=Testing/Temporary/LastTestsFailed.log
failures=""
status=0
rm -f "$failed_log"
ctest --output-on-failure -j "$jobs" -LE x11 "$@" || { status=1; failures+=$(cat "$failed_log" 2>/dev/null)$'\n'; }
rm -f "$failed_log"
ctest --output-on-failure -L x11 "$@" || { status=1; failures+=$(cat "$failed_log" 2>/dev/null)$'\n'; }
if [ "$status" -ne 0 ]; then
  echo "Failed tests (number:name):"
  printf '%s' "$failures" | sed '/^$/d; s/^/  /'
fi
exit $status
