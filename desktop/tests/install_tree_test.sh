#!/bin/bash
# cmake --install into a fresh prefix: the game, its assets, the launcher
# and what desktops read, each where it is looked for, and naming each other.
# Usage: install_tree_test.sh BUILD_DIR SOURCE_DIR BINDIR LIBEXECDIR DATADIR
set -u
build=$1 source=$2 bindir=$3 libexecdir=$4 datadir=$5

work=$(mktemp -d "/tmp/velmora install-XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix="$work/pre fix"
if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    echo "FAIL: cmake --install failed"
    exit 1
fi
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# kind (x program, f file), installed path, the source file it copies or '-'
apps=$datadir/icons/hicolor
entries=(
    "x|$bindir/velmora|-"
    "x|$libexecdir/velmora/velmora|-"
    "f|$datadir/applications/io.github.velmora.velmora.desktop|desktop/io.github.velmora.velmora.desktop"
    "f|$datadir/metainfo/io.github.velmora.velmora.metainfo.xml|desktop/io.github.velmora.velmora.metainfo.xml"
)
for name in title.png start.png exit.png sita.png ball.png "Beat Rush.wav"; do
    entries+=("f|$datadir/velmora/sozai/$name|sozai/$name")
done
for size in 48 128 256; do
    entries+=("f|$apps/${size}x$size/apps/velmora.png|desktop/icons/velmora-$size.png")
done
for entry in "${entries[@]}"; do
    IFS='|' read -r kind path copied <<<"$entry"
    if [ "$kind" = x ]; then
        [ -f "$prefix/$path" ] && [ -x "$prefix/$path" ] || fail "$path is not an installed program"
    elif [ ! -f "$prefix/$path" ]; then
        fail "$path is not installed"
    elif [ "$copied" != - ] && ! cmp -s "$prefix/$path" "$source/$copied"; then
        fail "$path is not $copied"
    fi
done
# Nothing else of ours on PATH: the game itself is reached by the launcher.
extra=$(find "$prefix/$bindir" -mindepth 1 ! -name velmora)
[ -z "$extra" ] || fail "more than the launcher in $bindir: $extra"

for size in 48 128 256; do
    icon="$prefix/$apps/${size}x$size/apps/velmora.png"
    [ -f "$icon" ] || continue
    # Read from the PNG header itself: ImageMagick's words for it change between versions.
    read -r width height depth colour < <(od -An -v -tu1 -j16 -N10 "$icon" |
        awk '{print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8, $9, $10}')
    got="${width}x$height, $depth bits, colour type $colour"
    [ "$got" = "${size}x$size, 8 bits, colour type 6" ] || fail "the ${size}x$size icon is $got, not 8-bit RGBA"
done

# The entry starts the launcher, names the icon, and the metainfo names the entry.
entry="$prefix/$datadir/applications/io.github.velmora.velmora.desktop"
exec_word=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
[ -x "$prefix/$bindir/$exec_word" ] || fail "Exec=$exec_word is not the installed launcher"
icon_name=$(sed -n 's/^Icon=//p' "$entry")
[ -f "$prefix/$apps/48x48/apps/$icon_name.png" ] || fail "Icon=$icon_name has no installed icon"
metainfo="$prefix/$datadir/metainfo/io.github.velmora.velmora.metainfo.xml"
launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
[ -f "$prefix/$datadir/applications/$launchable" ] || fail "the metainfo launches '$launchable', not installed"
id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")
[ "$id.metainfo.xml" = "${metainfo##*/}" ] || fail "the metainfo file is not named after its id '$id'"
# A native window's app id is this id; desktops look for the entry by it.
[ "$id.desktop" = "${entry##*/}" ] || fail "the desktop entry is not named after the id '$id'"

[ "$failures" -eq 0 ] && echo "install_tree: all passed"
[ "$failures" -eq 0 ]
