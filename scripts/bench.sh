#!/usr/bin/env bash
# Builds a Release build into build-bench/ and runs every benchmark in it, one after the other (they
# time themselves, so nothing else should run beside them).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --test
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DDOVRANE_TESTS=OFF -DDOVRANE_BENCH=ON
cmake --build build-bench -j "$(nproc)"
status=0
for b in build-bench/bench/tst_bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  QT_QPA_PLATFORM=offscreen "$b" || status=1
done
exit $status
