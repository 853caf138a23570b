#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time.
#   fuzz/run.sh [seconds per target (default 60)] [build dir (default build-fuzz)]
# Exits non-zero on the first crash or sanitizer report; the reproducer is left in the build
# dir. The tests run it in quick mode (a few seconds per target).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${2:-$top/build-fuzz}
cmake -S "$top/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2
for source in "$top"/fuzz/fuzz_*.cpp; do
  target=$(basename "$source" .cpp)
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  echo "== $target (${seconds}s)"
  status=0
  (cd "$build" && "./$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
      -print_final_stats=1 "$corpus" "$top/fuzz/seeds/$target" >"$target.log" 2>&1) || status=$?
  grep -E "^stat::number_of_executed_units" "$build/$target.log" || true
  if [ "$status" -ne 0 ]; then
    # The report and the reproducer (crash-*, leak-*, timeout-*) stay in the build dir.
    grep -E "ERROR|SUMMARY|runtime error|Test unit written" "$build/$target.log" >&2 || tail -20 "$build/$target.log" >&2
    echo "$target: finding (exit $status), see $build/$target.log" >&2
    exit 1
  fi
done
echo "fuzzing: no crash, no sanitizer report"
