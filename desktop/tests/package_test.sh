#!/bin/bash
# The Debian package, built by CPack from this build: its metadata, that it
# holds what `cmake --install` installs, lintian's verdict, and a life cycle
# in a scratch root: installed with dpkg, the installed launcher opens the
# game's window with its pictures, Esc ends it with 0, and removing the
# package leaves the root as it was and the player's state folder as it is.
# Usage: package_test.sh BUILD_DIR VERSION SOURCE_DIR VELMORA_REPLAY   (exit 0 = pass)
set -u
build=$1 version=$2 source=$3 replay=$4

. "$source/scripts/lib/real_window.sh"
need_tools "dpkg-dev fakeroot lintian file binutils xvfb xdotool imagemagick" cpack dpkg dpkg-deb \
    dpkg-shlibdeps lintian fakeroot Xvfb xdotool readelf strip /usr/bin/import /usr/bin/compare

make_work velmora-package
state_home="$work/state home"
failures=0
# Unlike the library's, one failure here does not stop the rest.
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# For what the later steps cannot do without.
fatal() {
    echo "FAIL: $*"
    show_logs "$state_home/velmora/Log.txt" "$work/stderr.txt"
    exit 1
}
pass() { echo "ok: $*"; }

# --- The package, from the build as it stands.
cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fatal "cpack failed"; }
arch=$(dpkg --print-architecture)
deb="$work/out/velmora_${version}_$arch.deb"
[ -f "$deb" ] || { ls "$work/out"; fatal "no $deb"; }

# --- Its metadata.
field() { dpkg-deb -f "$deb" "$1"; }
# field, expected value
for expected in "Package|velmora" "Version|$version" "Architecture|$arch" "Section|games" \
                "Priority|optional"; do
    IFS='|' read -r name value <<<"$expected"
    [ "$(field "$name")" = "$value" ] || fail "$name is '$(field "$name")', not '$value'"
done
[ -n "$(field Maintainer)" ] && [ -n "$(field Description)" ] || fail "no Maintainer or Description"
release=$(sed -n 's:.*<release version="\([^"]*\)".*:\1:p' "$source/desktop/io.github.velmora.velmora.metainfo.xml" | head -n 1)
[ "$release" = "$version" ] || fail "the metainfo's newest release is '$release', the project's version $version"
# Every library the game needs names its package in Depends.
dpkg-deb -x "$deb" "$work/unpacked"
depends=$(field Depends)
for library in $(readelf -d "$work/unpacked/usr/libexec/velmora/velmora" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    path=$(ldconfig -p | awk -v lib="$library" '$1 == lib {print $NF; exit}')
    owner=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null | head -n 1 | cut -d: -f1)
    [ -n "$owner" ] || owner=$(dpkg -S "$path" 2>/dev/null | head -n 1 | cut -d: -f1)
    [ -n "$owner" ] || { fail "$library: no package holds it"; continue; }
    [[ ", $depends," == *", $owner "* || ", $depends," == *", $owner,"* ]] ||
        fail "$library comes from $owner, which Depends does not name: $depends"
done
echo "$depends" | grep -qE '(^|[ |,])libdecor-0-plugin-1-[a-z]+' ||
    fail "Depends names no libdecor plugin, so native Wayland windows on GNOME get no caption bar: $depends"
pass "metadata: velmora $version $arch, Depends: $depends"

# --- Its contents: what cmake --install puts under /usr, Debian's two documents
# and lintian's override.
cmake --install "$build" --prefix "$work/reference/usr" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fatal "cmake --install failed"; }
listing() { (cd "$1" && find . -mindepth 1 ! -type d | sort); }
expected=$( (listing "$work/reference"; printf '%s\n' ./usr/share/doc/velmora/changelog.gz \
             ./usr/share/doc/velmora/copyright ./usr/share/lintian/overrides/velmora) | sort)
got=$(listing "$work/unpacked")
[ "$got" = "$expected" ] || fail "the package holds other files than cmake --install: $(diff <(echo "$expected") <(echo "$got") | grep '^[<>]')"
game=usr/libexec/velmora/velmora
strip -o "$work/stripped" "$work/reference/$game"
cmp -s "$work/stripped" "$work/unpacked/$game" || fail "the packaged game is not the build's, stripped"
while read -r path; do
    [ "$path" = "./$game" ] || cmp -s "$work/reference/$path" "$work/unpacked/$path" ||
        fail "$path differs from what cmake --install installs"
done < <(listing "$work/reference")
cmp -s "$source/desktop/debian/copyright" "$work/unpacked/usr/share/doc/velmora/copyright" ||
    fail "the copyright file is not desktop/debian/copyright"
zcat "$work/unpacked/usr/share/doc/velmora/changelog.gz" | head -n 1 | grep -qF "velmora ($version)" ||
    fail "the changelog does not open with velmora ($version)"
# Owner and mode as dpkg will set them: programs 0755, the rest 0644, all root's.
while read -r mode owner _ _ _ path; do
    path=${path#./}
    case "$mode" in d*) continue ;; esac
    want=-rw-r--r--
    case "$path" in usr/bin/velmora | "$game") want=-rwxr-xr-x ;; esac
    [ "$mode" = "$want" ] && [ "$owner" = root/root ] || fail "$path is $mode $owner, not $want root/root"
done < <(dpkg-deb -c "$deb")
pass "contents: cmake --install's $(listing "$work/reference" | wc -l) files, the game stripped; copyright, changelog, lintian override"

# --- lintian: errors fail, warnings are reported.
lintian --no-tag-display-limit "$deb" >"$work/lintian.txt" 2>&1
grep -E '^[EWN]:' "$work/lintian.txt" | sed 's/^/lintian: /'
if grep -q '^E:' "$work/lintian.txt"; then fail "lintian reports errors"; else pass "lintian: no error"; fi

# --- Installed into a scratch root by dpkg. Its libraries are this
# system's; the root only needs dpkg's own records.
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers" "$root/var/log"
: >"$root/var/lib/dpkg/status"
# The root as the package finds it, leaving out dpkg's own records.
tree() { (cd "$root" && find . -path ./var/lib/dpkg -prune -o -print | sort); }
before=$(tree)
dpkg_root() {
    if [ "$(id -u)" -eq 0 ]; then
        dpkg --root="$root" --log=/dev/null "$@"
    else
        fakeroot dpkg --root="$root" --log=/dev/null --force-not-root "$@"
    fi
}
dpkg_root --force-depends -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fatal "dpkg -i failed"; }
[ "$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status} ${Version}' velmora)" = \
  "install ok installed $version" ] || fail "dpkg does not record velmora $version as installed"
# Nothing runs at install: Debian's triggers for desktop entries and icons do what a postinst would.
[ -z "$(find "$root/var/lib/dpkg/info" -name 'velmora.*inst' -o -name 'velmora.*rm')" ] ||
    fail "the package has maintainer scripts"
pass "dpkg --root installs it"

# --- The installed launcher under Xvfb.
start_display || fatal "Xvfb did not start"
private_game_surroundings
export XDG_STATE_HOME=$state_home HOME="$work/home"

# The title frame the game must show, drawn by velmora-replay from the installed pictures.
mkdir "$work/replay"
ln -s "$root/usr/share/velmora/sozai" "$work/replay/sozai"
printf '1 save\nend 1\n' >"$work/replay/keys.txt"
(cd "$work/replay" && "$replay" keys.txt .) >"$work/replay/out.txt" 2>&1
[ -f "$work/replay/frame-1.png" ] || { cat "$work/replay/out.txt"; fatal "velmora-replay drew no title frame"; }

"$root/usr/bin/velmora" >"$work/stderr.txt" 2>&1 &
game_pid=$!
track_pid "$game_pid"
window=$(window_by_class "$velmora_class" 10)
[ -n "$window" ] || fatal "no window of class $velmora_class within 10 s"
shown=false
for _ in $(seq 50); do
    screenshot &&
        [ "$(/usr/bin/compare -metric AE "$shot" "$work/replay/frame-1.png" null: 2>&1 | cut -d' ' -f1)" = 0 ] &&
        { shown=true; break; }
    sleep 0.1
done
$shown || fail "the window does not show the title menu drawn from the installed pictures"
focus "$window" || fatal "the window cannot be focused"
hold_key Escape 0.1
wait_end "$game_pid" 5 || fatal "Esc did not end the game within 5 s"
[ "$end_status" -eq 0 ] || fail "the game exited with $end_status"
state="$state_home/velmora"
grep -q 'Beat Rush.wav: loaded' "$state/Log.txt" 2>/dev/null || fail "the tune was not loaded"
[ "$(readlink "$state/sozai")" = "$root/usr/share/velmora/sozai" ] ||
    fail "the state folder's sozai leads to '$(readlink "$state/sozai")'"
pass "the installed launcher opens a window of class $velmora_class with the title menu, Esc ends it with 0"

# --- Removed, as apt remove does, then purged: the root is as before and
# the player's folder stays.
dpkg_root -r velmora >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fatal "dpkg -r failed"; }
after=$(tree)
[ "$after" = "$before" ] || fail "left behind after removing: $(diff <(echo "$before") <(echo "$after") | grep '^[<>]')"
dpkg_root --purge velmora >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fatal "dpkg --purge failed"; }
[ -z "$(find "$root/var/lib/dpkg/info" -name 'velmora.*')" ] || fail "dpkg keeps velmora's records"
! grep -qx 'Package: velmora' "$root/var/lib/dpkg/status" || fail "dpkg's status still names velmora"
[ -s "$state/Log.txt" ] && [ -L "$state/sozai" ] || fail "purging touched the player's state folder"
pass "removing leaves the root as it was, purging leaves no record, the state folder stays"

[ "$failures" -eq 0 ] && echo "package: all passed"
[ "$failures" -eq 0 ]
