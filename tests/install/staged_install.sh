#!/usr/bin/env bash
# Installs the build into a temporary prefix and plays the installed game from another working
# directory. The game must find its assets through its own prefix, not through the source tree
# it was built from: a run with a broken file in the prefix must be refused.
# usage: staged_install.sh CMAKE BUILD_DIR VERSION
set -euo pipefail
cmake=$1 build=$2 version=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/stage
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }

for file in bin/dragstrip \
    share/dragstrip/catalogue.json share/dragstrip/settings.json share/dragstrip/scenes/consent.json \
    share/applications/dragstrip.desktop share/metainfo/org.example.dragstrip.metainfo.xml \
    share/icons/hicolor/48x48/apps/dragstrip.png share/icons/hicolor/64x64/apps/dragstrip.png \
    share/icons/hicolor/128x128/apps/dragstrip.png share/icons/hicolor/256x256/apps/dragstrip.png \
    share/icons/hicolor/scalable/apps/dragstrip.svg share/man/man6/dragstrip.6 \
    share/doc/dragstrip/README.md share/doc/dragstrip/docs/designing.md share/doc/dragstrip/docs/architecture.md; do
    [ -f "$prefix/$file" ] || fail "not installed: $file"
done
[ -x "$prefix/bin/dragstrip" ] || fail "bin/dragstrip is not executable"

# The menu entry starts what was installed and shows an icon that was installed, and the
# AppStream file points at that entry: a rename of one of them must not leave the others behind.
entry=$prefix/share/applications/dragstrip.desktop
exec_line=$(sed -n 's/^Exec=//p' "$entry")
icon=$(sed -n 's/^Icon=//p' "$entry")
[ -x "$prefix/bin/${exec_line%% *}" ] || fail "the desktop entry starts \"$exec_line\", which is not in bin/"
[ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "the desktop entry's icon \"$icon\" is not installed"
grep -q "<launchable type=\"desktop-id\">dragstrip.desktop</launchable>" \
    "$prefix/share/metainfo/org.example.dragstrip.metainfo.xml" ||
    fail "the AppStream file does not launch dragstrip.desktop"
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/org.example.dragstrip.metainfo.xml" ||
    fail "the AppStream file has no release $version"

mkdir "$work/elsewhere"
cd "$work/elsewhere"
unset DRAGSTRIP_ASSETS
game=("$prefix/bin/dragstrip" --data-dir "$work/data" --seed 1)

out=$("$prefix/bin/dragstrip" --version)
[ "$out" = "dragstrip $version" ] || fail "--version printed \"$out\", expected \"dragstrip $version\""

# The manual page keeps up with the options and the version the game itself gives.
manual=$(sed 's/\\-/-/g' "$prefix/share/man/man6/dragstrip.6")
grep -q "^\.TH DRAGSTRIP 6 .*\"dragstrip $version\"" <<<"$manual" || fail "the manual page is not of version $version"
options=$("$prefix/bin/dragstrip" --help | sed -n 's/^  \(-h,\)\{0,1\}\(--[a-z-]*\).*/\2/p')
[ -n "$options" ] || fail "no options found in --help"
for option in $options; do
    grep -q -- "$option" <<<"$manual" || fail "the manual page does not describe $option"
done

# No --max-seconds: only the autoplayer reaching its results screen ends this run with status 0
# (ctest's time-out catches one that never gets there).
"${game[@]}" --headless --autoplay --races 1 >"$work/race.log" 2>&1 ||
    { tail -20 "$work/race.log"; fail "the installed game did not finish a race"; }

# The same binary with a broken file in its prefix is refused, so the prefix is what it reads
# (the source tree it was built from still has the good files).
for file in catalogue.json settings.json; do
    installed=$prefix/share/dragstrip/$file
    cp "$installed" "$work/good.json"
    echo '{' >"$installed"
    status=0
    "${game[@]}" --headless --max-seconds 1 >"$work/broken.log" 2>&1 || status=$?
    [ "$status" -eq 2 ] || { cat "$work/broken.log"; fail "a broken installed $file gave status $status, expected 2"; }
    grep -q "$file" "$work/broken.log" || { cat "$work/broken.log"; fail "the refusal does not name $file"; }
    cp "$work/good.json" "$installed"
done

echo "installed into a temporary prefix; the installed game finished a race from $PWD"
