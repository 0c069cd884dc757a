#!/usr/bin/env bash
# Builds a Release build into build-bench/ (or $BENCH_BUILD) and runs every benchmark in it, one after
# the other (they time themselves, so nothing else should run beside them), then shows each ratio
# line again, with its goal, in one table. Each benchmark takes the median of interleaved rounds.
# Arguments, when given, pick benchmarks by name: `bash scripts/bench.sh sort checksum`; BENCH_JOBS
# sets the build's parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BENCH_BUILD:-build-bench}
bash scripts/deps.sh --bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDOVRANE_TESTS=OFF -DDOVRANE_BENCH=ON
cmake --build "$build" -j "${BENCH_JOBS:-$(nproc)}"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
for b in "$build"/bench/tst_bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  name=$(basename "$b")
  if [ $# -gt 0 ]; then
    wanted=0
    for w in "$@"; do [ "$name" = "tst_bench_$w" ] && wanted=1; done
    [ $wanted = 1 ] || continue
  fi
  echo "== $name" | tee -a "$log"
  QT_QPA_PLATFORM=offscreen "$b" | tee -a "$log" || { status=1; echo "   ($name failed)" >> "$log"; }
done
echo
echo "== ratios beside their goals"
grep -E '^== |ratio|failed\)' "$log" || true
exit $status
