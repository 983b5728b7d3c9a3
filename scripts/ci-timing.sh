#!/usr/bin/env bash
# Runs what CI runs, phase by phase, and prints how long each phase took: packages, configure,
# build, tests. Use it on a fresh clone to report a cold run (CCACHE_DISABLE=1 for no cache,
# `taskset -c 0,1` in front to pin it to two cores).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
declare -a names seconds
phase() {
  local name=$1
  shift
  local start end
  start=$(date +%s.%N)
  "$@"
  end=$(date +%s.%N)
  names+=("$name")
  seconds+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.0f", b - a }')")
}
report() {
  echo
  echo "phase       seconds"
  local total=0
  for i in "${!names[@]}"; do
    printf '%-10s %8s\n' "${names[$i]}" "${seconds[$i]}"
    total=$((total + seconds[$i]))
  done
  printf '%-10s %8s\n' total "$total"
}
trap report EXIT
phase packages scripts/install-deps.sh
phase configure cmake -S . -B "$build" -G Ninja
phase build cmake --build "$build"
phase fuzz env FUZZ_OPT=-O0 scripts/fuzz.sh "${FUZZ_SECONDS:-30}" "${FUZZ_BUILD:-build-fuzz}"
phase tests scripts/run-tests.sh "$build"
