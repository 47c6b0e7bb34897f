#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: first the
# build users run (warnings are errors), then the same suite built with
# AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitize/.
#   scripts/test.sh            both
#   scripts/test.sh --quick    the first only
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
start=$SECONDS
phase_start=$SECONDS
phase() {
  echo "== $1 took $((SECONDS - phase_start)) s (total $((SECONDS - start)) s)"
  phase_start=$SECONDS
}

bash scripts/setup.sh
phase "set-up"

FOCIMO_CONFIGURE="-DFOCIMO_WERROR=ON" bash scripts/build.sh
phase "build"
(cd "${BUILD_DIR:-build}" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")
phase "tests"

if [ "${1:-}" = "--quick" ]; then
  exit 0
fi

# The sanitized build needs no benchmarks; the house checks (include
# direction, formatting) and the package do not change with it and are not
# run twice.
BUILD_DIR=build-sanitize \
  FOCIMO_CONFIGURE="-DFOCIMO_WERROR=ON -DFOCIMO_SANITIZE=ON -DFOCIMO_BUILD_BENCH=OFF" \
  bash scripts/build.sh
phase "sanitized build"
(cd build-sanitize && QT_QPA_PLATFORM=offscreen \
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure -j"$jobs" -LE "house|package")
phase "sanitized tests"
