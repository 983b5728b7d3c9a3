#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer with its leak check,
# UndefinedBehaviorSanitizer) and runs each for a bounded time, two at a time, starting from the
# seeds in fuzz/corpus/<target>.
# `make test` runs it for a short time, so that a target that no longer builds or crashes at once
# is caught; longer runs find more.
#   scripts/fuzz.sh [seconds per target, default 60] [build folder, default build-fuzz] [targets…]
# FUZZ_JOBS sets how many targets run at once (2), JOBS the build's parallelism (2), FUZZ_OPT the
# optimisation (-O1, which fuzzes fastest; `make test`'s short runs build at -O0, which builds
# quickest), FUZZ_SEED a fixed seed (0, the default, picks one at random; `make test` fixes one, so
# that its short runs are the same on every machine). Line tables alone give the reports their lines
# at a fraction of full debug information.
set -euo pipefail
seconds="${1:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${2:-$root/build-fuzz}"
# Absolute, because each target runs from inside the build folder.
mkdir -p "$build"
build="$(cd "$build" && pwd)"
shift 2 2>/dev/null || shift $#
if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is not installed (packages clang and libclang-rt-14-dev)" >&2
  # On a developer's machine without clang this is no failure; CI installs it and must run them.
  [ -n "${CI:-}" ] && exit 1
  exit 0
fi
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -gline-tables-only ${FUZZ_OPT:--O1}"
# A build type of its own, so that no -O2 -g of another type is added to these flags.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Fuzz -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$flags" -DVANTLE_FUZZ=ON -DVANTLE_BUILD_TESTS=OFF -DVANTLE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"${JOBS:-2}" --target fuzz-all
if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < "$build/fuzz-targets.txt"
fi

logs="$build/logs"
mkdir -p "$logs"
run_one() {
  local target=$1
  local corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  local seeds=()
  [ -d "$root/fuzz/corpus/$target" ] && seeds=("$root/fuzz/corpus/$target")
  # Crash files go to the build folder, never into the source tree.
  (cd "$build" && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 "$build/fuzz/$target" \
    -max_total_time="$seconds" -seed="${FUZZ_SEED:-0}" -max_len=65536 -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/crash-$target-" "$corpus" "${seeds[@]}") >"$logs/$target.log" 2>&1
}

status=0
pids=()
names=()
summary="$build/fuzz-failures.txt"
rm -f "$summary"
finish_oldest() {
  local pid=${pids[0]} name=${names[0]}
  pids=("${pids[@]:1}")
  names=("${names[@]:1}")
  if wait "$pid"; then
    echo "fuzz: $name ok ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$logs/$name.log" | grep -o '[0-9]*$') runs)"
  else
    status=1
    echo "fuzz: $name FAILED; last lines of $logs/$name.log:"
    tail -n 40 "$logs/$name.log"
    # The tests that run after this push the report out of a CI log's tail, and the crash file stays
    # in a build folder that CI throws away: keep the name, the error and the input for the summary.
    {
      echo "fuzz: $name FAILED"
      grep -m3 -E 'ERROR|runtime error|SUMMARY' "$logs/$name.log" || true
      for crash in "$build/crash-$name-"*; do
        [ -f "$crash" ] && echo "input $(basename "$crash") (base64): $(head -c 4096 "$crash" | base64 -w0)"
      done
    } >>"$summary"
  fi
}
for target in "${targets[@]}"; do
  echo "fuzz: $target for ${seconds}s"
  run_one "$target" &
  pids+=($!)
  names+=("$target")
  if [ ${#pids[@]} -ge "${FUZZ_JOBS:-2}" ]; then finish_oldest; fi
done
while [ ${#pids[@]} -gt 0 ]; do finish_oldest; done
exit $status
