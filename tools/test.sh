#!/usr/bin/env bash
# Installs the missing packages of both of the README's lists (building and playing;
# testing and packaging), then builds and runs the whole test suite twice: a plain
# build, then the same suite under AddressSanitizer and UndefinedBehaviorSanitizer.
# Exits non-zero on any failure. The two builds and runs take a few minutes on a machine
# of many cores, longer on two.
#
# The complete output (configuring, building, every test's output) goes to a log file,
# named on the first line. The terminal gets a line as each build and each test run
# starts (the sanitized run's says which of the plain build's tests it leaves out, and
# why), and for each build: the compiler's warnings
# and errors, if any (a build that fails ends the run there); one line per ctest label
# with its counts; the whole output of every test that failed, as ctest printed it; and
# ctest's own closing lines ("100% tests passed, 0 tests failed out of N", the total
# time, the tests that failed or did not run), which CI reads.
#
# Environment:
#   TEST_LOG    the log file (default build-test.log in the project folder)
#   TEST_JOBS   compile jobs at once (default: the cores this process may use)
#   CTEST_JOBS  tests run at once (default: three for each of those cores). Most tests
#               spend their time waiting on the game's 33 ms frame, so more of them than
#               cores keep the cores busy.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
bash tools/packages.sh || exit 1

log=${TEST_LOG:-build-test.log}
case $log in /*) ;; *) log=$(pwd)/$log ;; esac
if ! : >"$log"; then
  echo "tools/test.sh: cannot write the log $log" >&2
  exit 1
fi
echo "tools/test.sh: the complete output goes to $log"

jobs=${TEST_JOBS:-$(nproc)}
ctest_jobs=${CTEST_JOBS:-$((3 * $(nproc)))}
echo "tools/test.sh: two builds, each with a run of the whole suite (plain, then under the sanitizers):"
echo "tools/test.sh: a few minutes with $jobs compile jobs and $ctest_jobs tests at once, longer on few cores"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Runs a command with its output appended to the log and kept in the file $1 as well.
logged() {
  local out=$1 status
  shift
  printf '\n$ %s\n' "$*" >>"$log"
  "$@" >"$out" 2>&1
  status=$?
  cat "$out" >>"$log"
  return "$status"
}

# The result of every test ctest ran, from its progress lines
# ("12/480 Test  #7: Name ......   Passed    0.05 sec"): number and passed, failed or
# skipped.
results() {
  awk '
    match($0, /^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: /) {
      number = substr($0, 1, RLENGTH); sub(/^.*#/, "", number); sub(/: $/, "", number)
      if ($0 ~ /[ .]Passed +[0-9.]+ sec$/) result = "passed"
      else if ($0 ~ /\*\*\*Skipped +[0-9.]+ sec$/ || $0 ~ /Not Run \(Disabled\) +[0-9.]+ sec$/) result = "skipped"
      else result = "failed"
      print number, result
    }' "$1"
}

# One line per label: its tests, and how many of them passed, failed and were skipped;
# tests without a label come under "(none)".
label_counts() {
  local dir=$1 outcomes=$2 label
  {
    for label in $(ctest --test-dir "$dir" --print-labels 2>/dev/null | sed -n 's/^  *//p'); do
      ctest --test-dir "$dir" -N -L "^${label}\$" 2>/dev/null | sed -n "s/^ *Test *#\([0-9]*\):.*/\1 $label/p"
    done
    ctest --test-dir "$dir" -N 2>/dev/null | sed -n 's/^ *Test *#\([0-9]*\):.*/\1 (none)/p'
  } | awk '
    FILENAME == ARGV[1] { result[$1] = $2; next }
    $2 == "(none)" && ($1 in labelled) { next }
    {
      labelled[$1] = 1
      if (!($2 in total)) order[++labels] = $2
      total[$2]++
      counts[$2, $1 in result ? result[$1] : "missing"]++
    }
    END {
      for (i = 1; i <= labels; i++) {
        label = order[i]
        line = sprintf("  %-12s %5d tests: %5d passed, %d failed, %d skipped", label, total[label],
                       counts[label, "passed"], counts[label, "failed"], counts[label, "skipped"])
        if (counts[label, "missing"] > 0) line = line sprintf(", %d without a result", counts[label, "missing"])
        print line
      }
    }' "$outcomes" -
}

# The output of every test that failed: its progress line and all that ctest printed
# after it, up to the next test's line or the closing summary.
failed_output() {
  awk '
    /^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: / || /^ *Start +[0-9]+: / || /^[0-9]+% tests passed, / {
      showing = 0
      if ($0 ~ /Test +#[0-9]+: / && $0 !~ /[ .]Passed +[0-9.]+ sec$/ && $0 !~ /\*\*\*Skipped +[0-9.]+ sec$/ &&
          $0 !~ /Not Run \(Disabled\) +[0-9.]+ sec$/) {
        showing = 1
        print ""
      }
    }
    showing' "$1"
}

# ctest's closing lines, from "N% tests passed" on, without the label time summary
# that the label lines above already stand for; all of its output when it never got
# that far.
closing_lines() {
  if grep -q '^[0-9]*% tests passed, ' "$1"; then
    awk '
      /^[0-9]+% tests passed, / { on = 1 }
      /^Label Time Summary:$/ { skipping = 1 }
      skipping && /^$/ { skipping = 0; next }
      on && !skipping' "$1"
  else
    cat "$1"
  fi
}

# The names of the tests of a build folder, one a line, sorted.
test_names() {
  ctest --test-dir "$1" -N 2>/dev/null | sed -n 's/^ *Test *#[0-9]*: //p' | sort
}

# The tests of the plain build that the sanitized one leaves out, counted by suite
# ("DebianPackage 6, UnpackedPackage 4"; a table test's suite without the name of its
# table, "Users/PackagesScript.Case/Row" as PackagesScript); empty when none is.
left_out() {
  comm -23 "$1" "$2" | sed -e 's/^[A-Za-z0-9_]*\/\([A-Za-z0-9_]*\.\)/\1/' -e 's/[./].*//' | sort | uniq -c |
    awk '{ printf "%s%s %d", (NR > 1 ? ", " : ""), $2, $1 }'
}

failed=0
for config in plain sanitize; do
  dir=build-test-$config
  sanitize=OFF
  if [ "$config" = sanitize ]; then sanitize=ON; fi
  mkdir -p "$dir"
  echo
  echo "== $config build ($dir): configuring and building, from $(date +%H:%M:%S)"
  if ! logged "$dir/configure.out" cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUAZOR_TESTS=ON \
    -DQUAZOR_SANITIZE="$sanitize"; then
    cat "$dir/configure.out"
    echo "== $config build: cmake could not configure the build (the log: $log)"
    exit 1
  fi
  build_status=0
  logged "$dir/build.out" cmake --build "$dir" -j "$jobs" || build_status=$?
  # Ninja's progress lines stay in the log; what the compiler and linker say shows.
  grep -v -E '^\[[0-9]+/[0-9]+\] |^ninja: no work to do\.$' "$dir/build.out"
  if [ "$build_status" -ne 0 ]; then
    echo "== $config build FAILED (the log: $log)"
    exit 1
  fi

  test_names "$dir" >"$dir/names.out"
  echo "== $config tests: $(wc -l <"$dir/names.out") tests, $ctest_jobs at once, from $(date +%H:%M:%S)"
  if [ "$config" = sanitize ]; then
    # Tests that run none of our compiled code are built in the plain build only: the
    # Debian package's (it does not depend on the sanitizers), the scripts' of tools/
    # but the soak's, which plays the game, and the engine reference's
    # (tests/install, tests/tools and tests/docs).
    missing=$(left_out build-test-plain/names.out "$dir/names.out")
    if [ -n "$missing" ]; then
      echo "   left out here (the Debian package's, the scripts' and the reference's tests run in the plain build only): $missing"
    fi
  fi
  ctest_status=0
  logged "$dir/ctest.out" ctest --test-dir "$dir" -j "$ctest_jobs" --output-on-failure --timeout 300 --no-tests=error ||
    ctest_status=$?
  results "$dir/ctest.out" >"$dir/results.out"
  label_counts "$dir" "$dir/results.out"
  failed_output "$dir/ctest.out"
  echo
  closing_lines "$dir/ctest.out"
  if [ "$ctest_status" -ne 0 ]; then failed=1; fi
done
exit "$failed"
