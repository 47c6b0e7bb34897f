#!/usr/bin/env bash
# An installation into a prefix whose share folder is the user's own data
# folder, as "cmake --install build --prefix ~/.local" makes it: what a user
# saved is neither overwritten by the installation nor mistaken for its
# files. An earlier version saved translations into share/focimo/Languages,
# the very folder the installation writes; the installation copies the
# user's files from there into the user's own folder before it writes its
# own (the program would do the same for files the installation does not
# overwrite), and a second installation leaves the user's folder alone.
#   check_install.sh <build dir> <scratch dir> <source dir>
set -euo pipefail
build=$1
work=$2
source=$3
rm -rf "$work"
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
prefix=$work/home/.local
run() {
  env -i PATH=/usr/bin:/bin HOME="$work/home" LANG=de_DE.UTF-8 XDG_RUNTIME_DIR="$work/runtime" \
    XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$prefix/share" \
    FOCIMO_SETTINGS_DIR="$work/settings" FOCIMO_IPC_DIR="$work/ipc" QT_QPA_PLATFORM=offscreen "$@"
}
install_prefix() {
  HOME="$work/home" XDG_DATA_HOME="$prefix/share" cmake --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
}
shipped=$prefix/share/focimo/Languages
mine=$prefix/share/focimo/user/Languages

# An earlier version's user: a German translation and one of a language the
# package does not ship, saved beside the shipped files, and a shipped file
# as an earlier installation left it.
mkdir -p "$shipped"
printf '<FOCIMO>|VodiDivovavezoForm|TLabel|LabelDistance|Afstand tot object|||1|\r\n' > "$shipped/dutch.ldb"
printf '<FOCIMO>|VodiDivovavezoForm|TLabel|LabelDistance|Entfernung bis zum Ziel|||1|\r\n' > "$shipped/german.ldb"
cp "$source/languages/english.ldb" "$shipped/english.ldb"
cp "$shipped/dutch.ldb" "$work/dutch.saved"
cp "$shipped/german.ldb" "$work/german.saved"
install_prefix
cmp "$source/languages/german.ldb" "$shipped/german.ldb"
cmp "$work/dutch.saved" "$shipped/dutch.ldb" || { echo "the installation changed a user's file"; exit 1; }
cmp "$work/german.saved" "$mine/german.ldb" || { echo "the installation lost the user's German"; exit 1; }
cmp "$work/dutch.saved" "$mine/dutch.ldb" || { echo "the user's other translation was not kept"; exit 1; }
[ ! -e "$mine/english.ldb" ] || { echo "the installation's own file was taken for the user's"; exit 1; }
shown=$(run FOCIMO_EXIT_WHEN_SHOWN=1 "$prefix/bin/focimo")
echo "$shown"
grep -qx "language $shipped/german.ldb, $mine/german.ldb" <<< "$shown" \
  || { echo "the user's German does not lie over the shipped one"; exit 1; }

# The user saves a German translation now, into the user's folder, and the
# program is installed again over it.
printf '<FOCIMO>|VodiDivovavezoForm|TLabel|LabelDistance|Abstand zum Objekt|||1|\r\n' > "$mine/german.ldb"
cp "$mine/german.ldb" "$work/german.saved"
install_prefix
cmp "$work/german.saved" "$mine/german.ldb" || { echo "the installation overwrote the user's translation"; exit 1; }
cmp "$source/languages/german.ldb" "$shipped/german.ldb"
shown=$(run FOCIMO_EXIT_WHEN_SHOWN=1 "$prefix/bin/focimo")
echo "$shown"
grep -qx "language $shipped/german.ldb, $mine/german.ldb" <<< "$shown" \
  || { echo "the user's translation does not lie over the shipped one"; exit 1; }
echo "installation checked"
