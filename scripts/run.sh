#!/usr/bin/env bash
# Installs what is missing, builds Dovrane into build/ and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOVRANE_TESTS=OFF -DDOVRANE_BENCH=OFF
cmake --build build
exec ./build/dovrane "$@"
