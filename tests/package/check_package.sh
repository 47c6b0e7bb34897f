#!/usr/bin/env bash
# The Debian package, built from this build tree, unpacked into a scratch
# root (nothing is installed on the machine): the program found there runs,
# takes its languages from that root, and tells its version; the desktop
# files validate and the package's dependencies resolve.
#   check_package.sh <build dir> <scratch dir>
set -euo pipefail
build=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
cd "$work"

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" > cpack.log 2>&1 || { cat cpack.log; exit 1; }
deb=$(ls "$work"/out/*.deb)
echo "package: $(basename "$deb")"
dpkg-deb -x "$deb" "$work/root"
root=$work/root
for f in usr/bin/focimo usr/share/focimo/Languages/english.ldb usr/share/focimo/Languages/german.ldb \
         usr/share/applications/org.focimo.Focimo.desktop usr/share/metainfo/org.focimo.Focimo.metainfo.xml \
         usr/share/icons/hicolor/48x48/apps/org.focimo.Focimo.png usr/share/doc/focimo/copyright \
         usr/share/doc/focimo/changelog.gz; do
  [ -e "$root/$f" ] || { echo "missing from the package: $f"; exit 1; }
done

# The unpacked program, on the offscreen platform with private settings.
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
run() {
  env -i PATH=/usr/bin:/bin HOME="$work/home" LANG=C.UTF-8 XDG_RUNTIME_DIR="$work/runtime" \
    XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" \
    FOCIMO_SETTINGS_DIR="$work/settings" QT_QPA_PLATFORM=offscreen "$@"
}
shown=$(run FOCIMO_EXIT_WHEN_SHOWN=1 "$root/usr/bin/focimo")
echo "$shown"
grep -qx "language $root/usr/share/focimo/Languages/english.ldb" <<< "$shown" \
  || { echo "the unpacked program did not apply the language file of its own root"; exit 1; }
version=$(run "$root/usr/bin/focimo" --version)
[ "$version" = "focimo 1.0.0.0" ] || { echo "version: '$version'"; exit 1; }

# Validators, where they are installed (scripts/setup.sh installs them).
if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$root/usr/share/applications/org.focimo.Focimo.desktop"
fi
if command -v appstreamcli > /dev/null; then
  appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/org.focimo.Focimo.metainfo.xml" \
    || appstreamcli validate --no-net "$root/usr/share/metainfo/org.focimo.Focimo.metainfo.xml"
fi
if command -v lintian > /dev/null; then
  lintian --fail-on error --allow-root "$deb" | tee lintian.log
fi
if command -v apt-get > /dev/null; then
  apt-get install -s "$deb" > apt.log 2>&1 || { cat apt.log; echo "dependencies do not resolve"; exit 1; }
  grep -q "^Inst focimo" apt.log || { cat apt.log; exit 1; }
fi
echo "package checked"
