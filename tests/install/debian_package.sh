#!/usr/bin/env bash
# Builds the Debian package from a build directory into a temporary directory and checks it the
# way dpkg and a player would: its control fields, a dependency on the package of every library
# the executable links against (read from the executable, not from a list kept here), the files it
# holds, that every dependency is met on this machine, and that the game unpacked from it plays a
# race. Skipped (status 77) where the Debian tools are missing.
# usage: debian_package.sh CPACK BUILD_DIR VERSION
set -euo pipefail
cpack=$1 build=$2 version=$3

for tool in dpkg dpkg-deb dpkg-shlibdeps dpkg-query objdump ldd; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed (a Debian system with build-essential has it)"
        exit 77
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack -G DEB"; }
arch=$(dpkg --print-architecture)
deb=$work/out/dragstrip_${version}_${arch}.deb
[ -f "$deb" ] || { ls "$work/out"; fail "no dragstrip_${version}_${arch}.deb"; }

# ---------------------------------------------------------------- control fields
dpkg-deb --info "$deb" >"$work/info.txt" || fail "dpkg-deb --info cannot read the package"
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = dragstrip ] || fail "Package is \"$(field Package)\""
[ "$(field Version)" = "$version" ] || fail "Version is \"$(field Version)\", expected $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is \"$(field Architecture)\""
[ "$(field Section)" = games ] || fail "Section is \"$(field Section)\", expected games"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
[ -n "$depends" ] || { cat "$work/info.txt"; fail "no Depends"; }

# The names in Depends, one per line (alternatives "a | b" give both, versions dropped).
names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*)//; s/:[a-z0-9]*//; s/[[:space:]]//g' | grep -v '^$')
depends_on() { grep -qxF "$1" <<<"$names"; }

# Every library the executable names as NEEDED is owned by a package the Debian package depends on.
exe=$build/dragstrip
needed=$(objdump -p "$exe" | awk '$1 == "NEEDED" { print $2 }')
[ -n "$needed" ] || fail "objdump finds no NEEDED libraries in $exe"
owner_of() {   # the package owning a library file, trying the merged-/usr spellings of its path
    local path=$1 real candidate line
    real=$(readlink -f "$path")
    for candidate in "$path" "$real" "/usr$path" "/usr$real" "${path#/usr}" "${real#/usr}"; do
        line=$(dpkg-query -S "$candidate" 2>/dev/null | head -1) || continue
        [ -n "$line" ] || continue
        line=${line%%: *}
        line=${line%%,*}
        echo "${line%%:*}"
        return 0
    done
    return 1
}
linked=""
while read -r lib; do
    path=$(ldd "$exe" | awk -v lib="$lib" '$1 == lib && $2 == "=>" { print $3 }')
    [ -n "$path" ] && [ -e "$path" ] || fail "ldd cannot find $lib, which $exe needs"
    pkg=$(owner_of "$path") || fail "no installed package owns $path ($lib)"
    depends_on "$pkg" || fail "$exe links $lib from package $pkg, which Depends lacks: $depends"
    linked+="$lib=$pkg "
done <<<"$needed"

# The libraries the game is built on are among them (a build that silently linked something else
# would pass the loop above with a different list).
for lib in libSDL2-2.0 libSDL2_ttf-2.0 libpng16 libopenal libsqlite3 libepoxy; do
    grep -q "\b$lib\.so\.[0-9]*=" <<<"$linked" || fail "$exe does not link $lib (links: $linked)"
done
# Screenshots are written with libpng: SDL2_image and its image libraries are not loaded at every start.
if grep -q "\blibSDL2_image" <<<"$linked"; then
    fail "$exe links SDL2_image, which it does not use (links: $linked)"
fi
# libcurl is opened when an address is first checked or fetched, not by the loader at every start.
if grep -q "\blibcurl" <<<"$linked"; then
    fail "$exe links libcurl, which it opens only when first used (links: $linked)"
fi
# What the game loads by path or at run time rather than through NEEDED: the font of every label,
# the OpenGL library SDL opens and libcurl.
for pkg in fonts-dejavu-core libgl1 libcurl4; do
    depends_on "$pkg" || fail "Depends lacks $pkg: $depends"
done

# Every dependency is met on this machine, as dpkg -i would require before configuring the game.
satisfied() {   # one group "a (>= 1) | b": is any alternative installed in a version that fits?
    local alternative name relation wanted status version
    while read -r alternative; do
        [ -n "$alternative" ] || continue
        name=$(sed 's/[[:space:]]*(.*//; s/[[:space:]]//g' <<<"$alternative")
        relation=$(sed -n 's/.*(\([<>=]*\)[[:space:]]*\([^)]*\)).*/\1/p' <<<"$alternative")
        wanted=$(sed -n 's/.*(\([<>=]*\)[[:space:]]*\([^)]*\)).*/\2/p' <<<"$alternative")
        while read -r status version; do
            [ "$status" = installed ] || continue
            if [ -z "$relation" ]; then return 0; fi
            case $relation in
                '>=') op=ge ;; '<=') op=le ;; '>>') op=gt ;; '<<') op=lt ;; '=') op=eq ;;
                *) fail "unknown relation \"$relation\" in \"$alternative\"" ;;
            esac
            dpkg --compare-versions "$version" "$op" "$wanted" && return 0
        done < <(dpkg-query -W -f='${db:Status-Status} ${Version}\n' "$name" 2>/dev/null || true)
    done < <(tr '|' '\n' <<<"$1")
    return 1
}
while read -r group; do
    [ -n "$group" ] || continue
    satisfied "$group" || fail "the dependency \"$group\" is not met on this machine"
done < <(tr ',' '\n' <<<"$depends")

# ---------------------------------------------------------------- files
dpkg-deb --contents "$deb" | awk '{ print $NF }' | sed 's|^\./|/|' >"$work/contents.txt" ||
    fail "dpkg-deb --contents cannot list the package"
for file in /usr/bin/dragstrip \
    /usr/share/dragstrip/catalogue.json /usr/share/dragstrip/settings.json /usr/share/dragstrip/scenes/consent.json \
    /usr/share/dragstrip/shaders/lit.frag /usr/share/dragstrip/templates/ui/ui_manager.json \
    /usr/share/applications/dragstrip.desktop /usr/share/metainfo/org.example.dragstrip.metainfo.xml \
    /usr/share/icons/hicolor/48x48/apps/dragstrip.png /usr/share/icons/hicolor/256x256/apps/dragstrip.png \
    /usr/share/icons/hicolor/scalable/apps/dragstrip.svg /usr/share/man/man6/dragstrip.6 \
    /usr/share/doc/dragstrip/README.md /usr/share/doc/dragstrip/docs/screenshots/garage.png; do
    grep -qxF "$file" "$work/contents.txt" || fail "the package does not hold $file"
done
outside=$(grep -v -e '^/$' -e '^/usr/' -e '^/usr$' "$work/contents.txt" || true)
[ -z "$outside" ] || fail "the package holds files outside /usr: $outside"
! grep -q -e '\.keep$' -e '/CMakeFiles/' "$work/contents.txt" || fail "the package holds build or placeholder files"

# Unpacked (no root needed), the packaged game finds its data beside itself and plays a race;
# its executable is stripped and everything it holds belongs to root.
dpkg-deb --extract "$deb" "$work/root"
! objdump -h "$work/root/usr/bin/dragstrip" | grep -q '\.debug_info' || fail "the packaged executable is not stripped"
if dpkg-deb --contents "$deb" | awk '{ print $2 }' | grep -qv '^root/root$'; then
    fail "files in the package do not all belong to root/root"
fi
mkdir "$work/elsewhere"
(cd "$work/elsewhere" && env -u DRAGSTRIP_ASSETS "$work/root/usr/bin/dragstrip" --data-dir "$work/data" \
    --seed 1 --headless --autoplay --races 1 >"$work/race.log" 2>&1) ||
    { tail -20 "$work/race.log"; fail "the game unpacked from the package did not finish a race"; }

echo "built $(basename "$deb"); Depends: $depends"
