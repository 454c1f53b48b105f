#!/usr/bin/env bash
# Builds the game and starts it from the project root, where it finds sprites/ and
# writes brimstack.log.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUAZOR_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)" >/dev/null
exec ./build/quazor
