#!/usr/bin/env bash
# Renders the calculator under a headless X server into docs/focimo.png.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh screenshot
bash scripts/build.sh --target focimo_screenshot
out=${1:-docs/focimo.png}
mkdir -p "$(dirname "$out")"
# A fresh settings store and an English desktop, so the picture shows the
# program as a new user sees it.
settings=$(mktemp -d)
trap 'rm -rf "$settings"' EXIT
xvfb-run -a -s "-screen 0 800x600x24" env QT_QPA_PLATFORM=xcb LANG=en_US.UTF-8 FOCIMO_SETTINGS_DIR="$settings" \
  "${BUILD_DIR:-build}/bin/focimo_screenshot" "$out"
echo "wrote $out"
