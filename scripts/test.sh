#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs every
# test (unit and widget tests offscreen, end-to-end tests under Xvfb), then runs each fuzz target for a
# bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --test
jobs=$(nproc)

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDOVRANE_SANITIZE=ON
cmake --build build-test -j "$jobs"
ctest --test-dir build-test --output-on-failure -j "$jobs"

fuzz_seconds=${DOVRANE_FUZZ_SECONDS:-60}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOVRANE_FUZZ=ON
cmake --build build-fuzz -j "$jobs" --target fuzz_all
shopt -s nullglob
pids=()
for f in build-fuzz/fuzz/fuzz_*; do
  # Only the targets themselves: the build also leaves folders such as fuzz_settings_autogen here.
  [ -f "$f" ] && [ -x "$f" ] || continue
  name=$(basename "$f")
  mkdir -p "build-fuzz/corpus/$name"
  # 512 MB for the process, and no single allocation above it: a decoder stays within the kit's
  # limits whatever the bytes claim. AddressSanitizer keeps freed memory in its quarantine (256 MB by
  # default), which would count against that limit although the program gave the memory back.
  ( ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=64 "$f" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=512 -malloc_limit_mb=512 \
      "build-fuzz/corpus/$name" > "build-fuzz/$name.log" 2>&1 \
    && echo "fuzz $name: ok" || { echo "fuzz $name: FAILED"; tail -n 40 "build-fuzz/$name.log"; exit 1; } ) &
  pids+=($!)
done
status=0
for p in "${pids[@]}"; do wait "$p" || status=1; done
exit $status
