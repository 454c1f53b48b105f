#!/usr/bin/env bash
# Installs the missing packages of the README's list, then builds and runs the whole test
# suite twice: a plain build, then the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/packages.sh

jobs=$(nproc)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

for config in plain sanitize; do
  dir=build-test-$config
  flags=(-DQUAZOR_TESTS=ON -DQUAZOR_SANITIZE=OFF)
  if [ "$config" = sanitize ]; then
    flags=(-DQUAZOR_TESTS=ON -DQUAZOR_SANITIZE=ON)
  fi
  echo "== $config build"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== $config tests"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 300
done
