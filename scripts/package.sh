#!/usr/bin/env bash
# Builds the Debian package from a build of only what it holds: the program,
# the shipped tools, their manual pages, the icons and the language files,
# without the tests and benchmarks, in build-package/ (BUILD_DIR moves it).
# FOCIMO_CONFIGURE adds options to the configuration.
#   bash scripts/package.sh      # build-package/focimo_<version>_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-package}
# shellcheck disable=SC2086 # the options are words on purpose
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFOCIMO_BUILD_TESTS=OFF \
  -DFOCIMO_BUILD_BENCH=OFF ${FOCIMO_CONFIGURE:-}
cmake --build "$build"
(cd "$build" && cpack -G DEB)
