#!/usr/bin/env bash
# Builds one fuzz target with clang and libFuzzer and runs it.
#   scripts/fuzz.sh <target> [seconds]     e.g. scripts/fuzz.sh ldb_fuzzer 600
# New inputs go to build-fuzz/corpus/<target>/; the seed corpus is read, never
# written. Copy a crash or an interesting input into tests/fuzz/corpus/<target>/
# to keep it in the test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: scripts/fuzz.sh <target> [seconds]}
seconds=${2:-60}
bash scripts/setup.sh fuzz
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DFOCIMO_FUZZ=ON -DFOCIMO_BUILD_TESTS=ON -DFOCIMO_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz --target "$target"
mkdir -p "build-fuzz/corpus/$target"
exec "build-fuzz/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
  "build-fuzz/corpus/$target" "tests/fuzz/corpus/$target"
