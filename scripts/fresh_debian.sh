#!/usr/bin/env bash
# What a new user meets: a minimal Debian 12, 13 or 14 made by debootstrap from
# this machine's own Debian mirror, the repository's committed state cloned
# into it, and there the README's two commands (the play command until the
# game's window opens on an Xvfb of this machine), then scripts/package.sh
# and scripts/windows.sh. Each step's time goes to DIR/times.txt, its output
# to DIR/STEP.log. Needs root; long (the test command most of all), so it is
# not part of scripts/test.sh.
# Usage: scripts/fresh_debian.sh 12|13|14 [DIR]
#   DIR  where the machine is made, emptied first (default
#        /var/tmp/velmora-fresh-debian-RELEASE)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/packages.sh"
. "$root/scripts/lib/real_window.sh"
# debootstrap's script for the suite: Debian 12's debootstrap has none of
# its own for 14, which is made as sid is.
script=""
case "${1:-}" in
    12) suite=bookworm ;;
    13) suite=trixie ;;
    14) suite=forky script=/usr/share/debootstrap/scripts/sid ;;
    *) echo "usage: $0 12|13|14 [DIR]" >&2; exit 2 ;;
esac
release=$1
dir=${2:-/var/tmp/velmora-fresh-debian-$release}
[ "$(id -u)" -eq 0 ] || { echo "fresh_debian.sh: debootstrap and chroot need root" >&2; exit 1; }
"$root/scripts/deps.sh" "${FRESH_PACKAGES[@]}"

# The machine's own Debian archive and its security archive, from apt's lists.
# shellcheck disable=SC2016 # apt's own fields, not the shell's
mapfile -t archives < <(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' \
    'Identifier: Packages' 'Origin: Debian' 'Component: main' | sort -u)
mirror="" security=""
for archive in "${archives[@]}"; do
    read -r uri suite_here <<<"$archive"
    case "$suite_here" in
        *-security) security=${uri%/} ;;
        *-*) ;;
        *) mirror=${uri%/} ;;
    esac
done
[ -n "$mirror" ] || { echo "fresh_debian.sh: apt names no Debian archive here" >&2; exit 1; }

target=$dir/root
mounted=()
unmount_all() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
    mounted=()
}
make_work velmora-fresh
on_cleanup unmount_all
# A mount still standing there would be emptied along with the folder.
if grep -q " $dir/" /proc/mounts; then
    echo "fresh_debian.sh: something is still mounted below $dir" >&2
    exit 1
fi
rm -rf "${dir:?}"
mkdir -p "$dir"
: >"$dir/times.txt"

# step NAME COMMAND...: runs it, logs its output and time; stops at a failure.
step() {
    local name=$1 start status=0
    shift
    echo "== $name"
    start=$(date +%s)
    "$@" >"$dir/$name.log" 2>&1 || status=$?
    local seconds=$(($(date +%s) - start))
    printf '%-10s %5d s  %s\n' "$name" "$seconds" \
        "$([ "$status" -eq 0 ] && echo passed || echo "failed ($status)")" | tee -a "$dir/times.txt"
    if [ "$status" -ne 0 ]; then
        tail -n 30 "$dir/$name.log"
        echo "fresh_debian.sh: $name failed on Debian $release; everything is in $dir"
        exit 1
    fi
}

make_machine() {
    debootstrap --variant=minbase "$suite" "$target" "$mirror/" ${script:+"$script"}
    {
        echo "deb $mirror $suite main"
        echo "deb $mirror $suite-updates main"
        [ -z "$security" ] || echo "deb $security $suite-security main"
    } >"$target/etc/apt/sources.list"
    cp /etc/resolv.conf "$target/etc/resolv.conf"
    # The mirror as this machine reads it: a kept copy of testing outlives
    # its Release files' dates.
    apt-config dump | grep -E '^Acquire::Check-(Valid-Until|Date) ' >"$target/etc/apt/apt.conf.d/50mirror" || true
    git clone --quiet --no-hardlinks "$root" "$target/root/velmora"
    git -C "$target/root/velmora" log -1 --format='cloned %h %s'
}
step machine make_machine

start_display || { echo "fresh_debian.sh: no Xvfb would start" >&2; exit 1; }
mount_inside() {
    local source=$1 where=$target$2
    shift 2
    mkdir -p "$where"
    mount "$@" "$source" "$where"
    mounted+=("$where")
}
mount_inside proc /proc -t proc
mount_inside sysfs /sys -t sysfs
mount_inside /dev /dev --bind
mount_inside devpts /dev/pts -t devpts -o newinstance,ptmxmode=0666
mount_inside tmpfs /dev/shm -t tmpfs
# The display's socket, so that the game inside reaches this machine's Xvfb.
mount_inside /tmp/.X11-unix /tmp/.X11-unix --bind

# The clone's folder in a login shell's surroundings, as root.
machine=(chroot "$target" /usr/bin/env -i HOME=/root TERM=dumb PATH=/usr/sbin:/usr/bin:/sbin:/bin
         DISPLAY="$DISPLAY" LANG=C.UTF-8 /bin/bash -c)
in_machine() { "${machine[@]}" "cd /root/velmora && $1"; }

# The play command, until the game says its first frame is shown.
play_until_window() {
    local log=$dir/play.log pid
    setsid "${machine[@]}" "cd /root/velmora && ./scripts/play.sh" >"$log" 2>&1 &
    pid=$!
    group_to_end=$pid
    while kill -0 "$pid" 2>/dev/null; do
        if grep -q 'first frame shown' "$log"; then
            kill -TERM -- "-$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
            group_to_end=""
            echo "the window opened"
            return 0
        fi
        sleep 1
    done
    wait "$pid" || true
    group_to_end=""
    echo "the play command ended before its window opened"
    return 1
}
group_to_end=""
end_group() { [ -z "$group_to_end" ] || kill -KILL -- "-$group_to_end" 2>/dev/null || true; }
on_cleanup end_group
# play.log is written by the command itself; step's own lines go beside it.
step play-window play_until_window
mv "$dir/play-window.log" "$dir/play-result.log"

step test in_machine ./scripts/test.sh
step package in_machine ./scripts/package.sh
step windows in_machine ./scripts/windows.sh
echo "fresh_debian.sh: Debian $release passed; times in $dir/times.txt"
cat "$dir/times.txt"
