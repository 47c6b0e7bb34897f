#!/usr/bin/env bash
# Builds one fuzz target with clang and libFuzzer and runs it.
#   scripts/fuzz.sh <target> [seconds]     e.g. scripts/fuzz.sh ldb_fuzzer 3600
#   scripts/fuzz.sh --merge <target>       keeps what a run found, minimised
# New inputs go to build-fuzz/corpus/<target>/; the seed corpus is read, never
# written, by a run. --merge adds to tests/fuzz/corpus/<target>/ those inputs
# of build-fuzz/corpus/<target>/ that reach code the seeds do not (libFuzzer's
# -merge=1, counting edges reached, not how often), so that the test suite
# replays them. A crash or an interesting input can also be copied there by
# hand. FOCIMO_JOBS caps the build's jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
merge=0
if [ "${1:-}" = "--merge" ]; then
  merge=1
  shift
fi
target=${1:?usage: scripts/fuzz.sh [--merge] <target> [seconds]}
seconds=${2:-60}
bash scripts/setup.sh fuzz
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DFOCIMO_FUZZ=ON -DFOCIMO_BUILD_TESTS=ON -DFOCIMO_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz --target "$target" ${FOCIMO_JOBS:+-j "$FOCIMO_JOBS"}
mkdir -p "build-fuzz/corpus/$target"
if [ "$merge" = 1 ]; then
  exec "build-fuzz/bin/$target" -merge=1 -use_counters=0 -timeout=10 -rss_limit_mb=4096 \
    "tests/fuzz/corpus/$target" "build-fuzz/corpus/$target"
fi
exec "build-fuzz/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
  "build-fuzz/corpus/$target" "tests/fuzz/corpus/$target"
