#!/usr/bin/env bash
# Renders the README's pictures under a headless X server into docs/:
# the calculator (focimo.png), the own file dialog (filedialog.png), a
# message dialog with reason entry and time-out (messagedialog.png), the
# styled controls (controls.png), the translation editor beside the
# calculator in edit mode (translator.png), and the camera plan window
# (plan.png), its side and top views (plan-sideview.png, plan-topview.png),
# what a camera shows (plan-sample.png) and the report's first page
# (plan-report.png, rendered by pdftoppm).
#   scripts/screenshot.sh                      all of them
#   scripts/screenshot.sh <out.png> [kind]     one (calculator, filedialog, message, controls, translator,
#                                              plan, sideview, topview, sample, report)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh screenshot
bash scripts/build.sh --target focimo_screenshot
if [ $# -gt 0 ]; then
  shots=("$1=${2:-calculator}")
else
  shots=(docs/focimo.png=calculator docs/filedialog.png=filedialog docs/messagedialog.png=message
         docs/controls.png=controls docs/translator.png=translator docs/plan.png=plan
         docs/plan-sideview.png=sideview docs/plan-topview.png=topview docs/plan-sample.png=sample
         docs/plan-report.png=report)
fi
# A fresh settings store and an English desktop, so the pictures show the
# program as a new user sees it.
settings=$(mktemp -d)
trap 'rm -rf "$settings"' EXIT
for shot in "${shots[@]}"; do
  out=${shot%%=*}
  kind=${shot#*=}
  mkdir -p "$(dirname "$out")"
  xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb LANG=en_US.UTF-8 FOCIMO_SETTINGS_DIR="$settings" \
    "${BUILD_DIR:-build}/bin/focimo_screenshot" "$out" "$kind"
  echo "wrote $out"
done
