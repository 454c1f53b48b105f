#!/usr/bin/env bash
# Installs the missing packages of the README's list for building and playing, builds
# the game and starts it from the project root, where it finds sprites/ and writes
# brimstack.log. Its arguments go to the game: bash tools/play.sh --host, say.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/packages.sh play
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUAZOR_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)" >/dev/null
exec ./build/quazor "$@"
