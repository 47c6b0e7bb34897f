#!/usr/bin/env bash
# The Debian package, built from this build tree, unpacked into a scratch
# root (nothing is installed on the machine): the program found there runs,
# takes its languages from that root, tells its version and opens a plan
# file as the file manager hands it over; the tools run there too; the
# desktop files validate, the plan's file type is known by its name, lintian
# finds nothing to warn about and no hardening missing, and the package's
# dependencies resolve.
#   check_package.sh <build dir> <scratch dir> <source dir>
set -euo pipefail
build=$1
work=$2
source=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work"

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" > cpack.log 2>&1 || { cat cpack.log; exit 1; }
deb=$(ls "$work"/out/*.deb)
echo "package: $(basename "$deb")"
dpkg-deb -x "$deb" "$work/root"
root=$work/root
for f in usr/bin/focimo usr/bin/focimo-reg usr/bin/focimo-trace usr/bin/makecustomfile \
         usr/share/man/man1/focimo.1.gz usr/share/man/man1/focimo-reg.1.gz \
         usr/share/man/man1/focimo-trace.1.gz usr/share/man/man1/makecustomfile.1.gz \
         usr/share/focimo/Languages/english.ldb usr/share/focimo/Languages/german.ldb \
         usr/share/applications/org.focimo.Focimo.desktop usr/share/metainfo/org.focimo.Focimo.metainfo.xml \
         usr/share/icons/hicolor/48x48/apps/org.focimo.Focimo.png usr/share/doc/focimo/copyright \
         usr/share/doc/focimo/changelog.gz usr/share/doc/focimo/project-format.md \
         usr/share/mime/packages/org.focimo.Focimo.xml; do
  [ -e "$root/$f" ] || { echo "missing from the package: $f"; exit 1; }
done

# The unpacked program, on the offscreen platform with private settings.
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
run() {
  env -i PATH=/usr/bin:/bin HOME="$work/home" LANG=C.UTF-8 XDG_RUNTIME_DIR="$work/runtime" \
    XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" \
    FOCIMO_SETTINGS_DIR="$work/settings" FOCIMO_IPC_DIR="$work/ipc" QT_QPA_PLATFORM=offscreen "$@"
}
shown=$(run FOCIMO_EXIT_WHEN_SHOWN=1 "$root/usr/bin/focimo")
echo "$shown"
grep -qx "language $root/usr/share/focimo/Languages/english.ldb" <<< "$shown" \
  || { echo "the unpacked program did not apply the language file of its own root"; exit 1; }
# The menu entry's second action, as the desktop starts it: a new camera
# plan in the plan window.
action=$(sed -n '/^\[Desktop Action new-plan\]/,/^\[/s/^Exec=//p' "$root/usr/share/applications/org.focimo.Focimo.desktop")
[ "$action" = "focimo --plan" ] || { echo "the new-plan action runs '$action'"; exit 1; }
planned=$(run FOCIMO_EXIT_WHEN_SHOWN=1 "$root/usr/bin/"$action)
echo "$planned"
grep -qx "plan 0 cameras" <<< "$planned" && grep -qx "shown" <<< "$planned" \
  || { echo "the new-plan action did not open an empty plan"; exit 1; }
# A plan file opened from the file manager: the entry's command with the
# file for %f.
cat > "$work/school.focimo-plan.json" <<'PLAN'
{"format": "focimo-plan", "version": 1, "cameras": [
 {"name": "Gate", "sensor": {"chip": "1/3"}, "resolution": {"width": 1920, "height": 1080}, "lens": null, "scene_width_m": 5, "distance_m": 10, "mounting": null},
 {"name": "Yard", "sensor": {"chip": "1/3"}, "resolution": {"width": 1920, "height": 1080}, "lens": null, "scene_width_m": 12, "distance_m": 30, "mounting": null}]}
PLAN
open=$(sed -n '/^\[Desktop Entry\]/,/^\[/s/^Exec=//p' "$root/usr/share/applications/org.focimo.Focimo.desktop")
[ "$open" = "focimo %f" ] || { echo "the entry runs '$open'"; exit 1; }
opened=$(run FOCIMO_EXIT_WHEN_SHOWN=1 "$root/usr/bin/focimo" "$work/school.focimo-plan.json")
echo "$opened"
grep -qx "plan 2 cameras" <<< "$opened" || { echo "a plan file given as the file manager does was not opened"; exit 1; }
# The file type, as the desktop's MIME database builds it from the package.
cp -r "$root/usr/share/mime" "$work/mime"
update-mime-database "$work/mime" > /dev/null 2>&1
grep -q '^[0-9]*:application/x-focimo-plan+json:\*\.focimo-plan\.json' "$work/mime/globs2" \
  || { echo "the plan's file type is not known by its name"; exit 1; }
grep -qx 'MimeType=application/x-focimo-plan+json;' "$root/usr/share/applications/org.focimo.Focimo.desktop" \
  || { echo "the menu entry does not open plan files"; exit 1; }
# The manual page names where the project format is installed.
zcat "$root/usr/share/man/man1/focimo.1.gz" | grep -q '/usr/share/doc/focimo' \
  || { echo "the manual page does not name the installed project format"; exit 1; }

# The tools of the unpacked package: each tells its usage, and does its work
# on the scratch settings and logs.
bin=$root/usr/bin
for tool in focimo focimo-reg focimo-trace makecustomfile; do
  run "$bin/$tool" --help > help.txt || { echo "$tool --help failed"; exit 1; }
  grep -q "$tool" help.txt || { cat help.txt; echo "$tool --help says nothing of $tool"; exit 1; }
  version=$(run "$bin/$tool" --version)
  [ "$version" = "$tool 1.0.0" ] || { echo "$tool --version: '$version'"; exit 1; }
done
printf '[HKEY_CURRENT_USER\\GLOBAL_REG_KEY\\Kernel]\nPort=dword:00000050\n' > kernel.txt
run "$bin/focimo-reg" import kernel.txt
exported=$(run "$bin/focimo-reg" export 'HKCU\GLOBAL_REG_KEY\Kernel')
grep -qx 'Port=dword:00000050' <<< "$exported" || { echo "focimo-reg exported: $exported"; exit 1; }
run "$bin/focimo-reg" compare 'HKCU\GLOBAL_REG_KEY\Kernel' 'HKCU\GLOBAL_REG_KEY\Kernel'
listed=$(run "$bin/focimo-trace" --list)
[ "$listed" = "No trace logs: there is no folder $work/ipc/logs/" ] || { echo "focimo-trace --list: $listed"; exit 1; }
run "$bin/makecustomfile" "$source/tests/fixtures/customisation/example-brand.txt" "$work/VexCustomFile.dat"
[ -s "$work/VexCustomFile.dat" ] || { echo "makecustomfile made no file"; exit 1; }

# Validators (scripts/setup.sh installs them).
if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$root/usr/share/applications/org.focimo.Focimo.desktop"
fi
if command -v appstreamcli > /dev/null; then
  appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/org.focimo.Focimo.metainfo.xml" \
    || appstreamcli validate --no-net "$root/usr/share/metainfo/org.focimo.Focimo.metainfo.xml"
fi
# lintian must find nothing to warn about (notes, "I:", are allowed).
command -v lintian > /dev/null || { echo "lintian is missing (scripts/setup.sh installs it)"; exit 1; }
# Its notes are shown too: a missing hardening is one for some kinds.
lintian --fail-on error,warning --display-info --allow-root "$deb" > lintian.log 2>&1 || { cat lintian.log; echo "lintian failed"; exit 1; }
if grep -E '^[EW]: ' lintian.log; then
  echo "lintian warns about the package"
  exit 1
fi
if grep -E 'hardening-' lintian.log; then
  echo "lintian finds hardening missing"
  exit 1
fi
if command -v apt-get > /dev/null; then
  apt-get install -s "$deb" > apt.log 2>&1 || { cat apt.log; echo "dependencies do not resolve"; exit 1; }
  grep -q "^Inst focimo" apt.log || { cat apt.log; exit 1; }
fi
echo "package checked"
