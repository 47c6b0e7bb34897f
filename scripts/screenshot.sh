#!/usr/bin/env bash
# Renders the README's pictures under a headless X server into docs/:
# the calculator (focimo.png), the own file dialog (filedialog.png), a
# message dialog with reason entry and time-out (messagedialog.png), the
# styled controls (controls.png), the translation editor beside the
# calculator in edit mode (translator.png), and the camera plan window
# (plan.png), its side and top views (plan-sideview.png, plan-topview.png),
# what a camera shows (plan-sample.png), the site plan over its drawing (plan-site.png, and
# on a German desktop at twice the scale, plan-site-de@2x.png) and the
# report's first page (plan-report.png, rendered by pdftoppm). The two main windows are also
# taken at twice the scale (focimo@2x.png, plan@2x.png) and on a German
# desktop (focimo-de.png, plan-de.png, and plan-de@2x.png).
#   scripts/screenshot.sh                      all of them
#   scripts/screenshot.sh <out.png> [kind]     one (calculator, filedialog, message, controls, translator,
#                                              plan, sideview, topview, sample, site, report); a kind may
#                                              end in :de (German desktop), :2x (scale 2) or :de:2x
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
         docs/plan-report.png=report docs/plan-site.png=site docs/plan-site-de@2x.png=site:de:2x
         docs/focimo@2x.png=calculator:2x docs/plan@2x.png=plan:2x
         docs/focimo-de.png=calculator:de docs/plan-de.png=plan:de docs/plan-de@2x.png=plan:de:2x)
fi
# A fresh settings store for each picture and an English (or German)
# desktop, so the pictures show the program as a new user sees it: a window
# keeps its size and language for the next one otherwise.
settings_root=$(mktemp -d)
trap 'rm -rf "$settings_root"' EXIT
for shot in "${shots[@]}"; do
  settings=$(mktemp -d "$settings_root/settings-XXXXXX")
  out=${shot%%=*}
  kind=${shot#*=}
  lang=en_US.UTF-8
  scale=1
  screen=1600x1000
  case "$kind" in *:de*) lang=de_DE.UTF-8 ;; esac
  case "$kind" in *:2x*) scale=2 screen=3200x2000 ;; esac
  kind=${kind%%:*}
  mkdir -p "$(dirname "$out")"
  xvfb-run -a -s "-screen 0 ${screen}x24" env QT_QPA_PLATFORM=xcb LANG="$lang" LANGUAGE= LC_ALL= \
    QT_SCALE_FACTOR="$scale" FOCIMO_SETTINGS_DIR="$settings" \
    "${BUILD_DIR:-build}/bin/focimo_screenshot" "$out" "$kind"
  echo "wrote $out"
done
