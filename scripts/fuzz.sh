#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and
# runs each for a bounded time. Not part of the normal test run.
#   scripts/fuzz.sh [seconds per target, default 60] [build folder, default build-fuzz]
set -euo pipefail
seconds="${1:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${2:-$root/build-fuzz}"
if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is not installed; nothing to do" >&2
  exit 0
fi
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -g -O1"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$flags" -DVANTLE_FUZZ=ON -DVANTLE_BUILD_TESTS=OFF -DVANTLE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"${JOBS:-2}" --target SVGPathFuzz URLSchemeRouterFuzz
status=0
for target in SVGPathFuzz URLSchemeRouterFuzz; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  echo "fuzz: $target for ${seconds}s"
  QT_QPA_PLATFORM=offscreen "$build/fuzz/$target" -max_total_time="$seconds" -max_len=4096 \
    -print_final_stats=1 "$corpus" || status=1
done
exit $status
