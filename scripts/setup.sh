#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test the
# program. Does nothing when everything is there already.
#   scripts/setup.sh            build, run and test
#   scripts/setup.sh fuzz       also clang and libFuzzer (scripts/fuzz.sh)
#   scripts/setup.sh screenshot also a headless X server (scripts/screenshot.sh)
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  libsqlite3-dev zlib1g-dev
  libpolyclipping-dev qt6-svg-dev qt6-pdf-dev
  libgtest-dev libbenchmark-dev
  fonts-dejavu-core clang-format
  file desktop-file-utils appstream lintian poppler-utils
)
for extra in "$@"; do
  case "$extra" in
    fuzz) packages+=(clang libclang-rt-14-dev) ;;
    screenshot) packages+=(xvfb xauth) ;;
    *) echo "unknown package group: $extra" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
