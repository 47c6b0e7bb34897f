#!/usr/bin/env bash
# Configures and builds into build/ (set BUILD_DIR to use another folder).
# FOCIMO_CONFIGURE adds options to the configuration, for example
#   FOCIMO_CONFIGURE="-DFOCIMO_SANITIZE=ON" BUILD_DIR=build-sanitize scripts/build.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
if [ ! -f "$build/build.ninja" ] || [ -n "${FOCIMO_CONFIGURE:-}" ]; then
  # shellcheck disable=SC2086 # the options are words on purpose
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${FOCIMO_CONFIGURE:-}
fi
cmake --build "$build" "$@"
