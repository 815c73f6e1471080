#!/bin/bash
# The game on KWin's own Wayland session at 200 % and at 150 %, started as
# a player's terminal starts it, without SDL_VIDEODRIVER. Where X11
# programs are "scaled by the system", KWin enlarges Xwayland's windows,
# blurred, and the kit must choose native Wayland; where they scale
# themselves, Xwayland shows the output in its own pixels and X11 is right.
# Either way the workspace, in KWin's own pixels, must hold velmora-replay's
# frame enlarged twice, pixel for pixel, filling the window; Down moves the
# cursor (KWin's fake input) and Esc ends with 0.
# Usage: kwin_window.sh PATH/TO/velmora PATH/TO/velmora-replay REPO_ROOT
# (exit 0 = pass, 77 = skipped: no KWin, no D-Bus for Python, or KWin
# cannot start on this machine)
set -u

. "$(dirname "$0")/../../scripts/lib/real_window.sh"
expect_arguments "PATH/TO/velmora PATH/TO/velmora-replay REPO_ROOT" "$@"
velmora=$(realpath "$1")
replay=$(realpath "$2")
root=$(realpath "$3")
here=$(realpath "$(dirname "$0")")
# Debian's, not one of a Python environment that lacks its modules.
python=/usr/bin/python3
app_id=io.github.velmora.velmora

if ! command -v kwin_wayland >/dev/null || ! command -v Xwayland >/dev/null; then
    echo "SKIP: KWin is missing (Debian: kwin-wayland, kwin-style-breeze); the choice of native Wayland is not tested"
    exit 77
fi
if ! "$python" -c 'import dbus, numpy' 2>/dev/null || ! command -v dbus-daemon >/dev/null; then
    echo "SKIP: python3-dbus, python3-numpy or dbus-daemon is missing; KWin's screenshots cannot be taken"
    exit 77
fi
need_tools "imagemagick" "$convert" import
make_work velmora-kwin
private_game_surroundings
unset DISPLAY
export HOME="$work/home"
mkdir "$HOME"
# The entry and icon as installed, where KWin looks for them.
mkdir -p "$HOME/.local/share/applications" "$HOME/.local/share/icons/hicolor/64x64/apps"
cp "$root/desktop/$app_id.desktop" "$HOME/.local/share/applications/"
cp "$root/desktop/icons/velmora-64.png" "$HOME/.local/share/icons/hicolor/64x64/apps/velmora.png"
# A file capability on Debian's binary fails in a container; KWin's
# platform plugin wants to be loaded by a program of that name.
mkdir "$work/bin"
cp "$(command -v kwin_wayland)" "$work/bin/kwin_wayland"

dbus-daemon --session --address="unix:path=$XDG_RUNTIME_DIR/bus" --fork --print-pid \
    >"$work/dbus.pid" || fail "no session bus"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
stop_bus() { kill "$(cat "$work/dbus.pid")" 2>/dev/null; }
on_cleanup stop_bus

kwin_pid=""
x_number=""
nest_pid=""
stop_kwin() {
    [ -n "$kwin_pid" ] || return 0
    kill "$kwin_pid" 2>/dev/null
    wait "$kwin_pid" 2>/dev/null
    kwin_pid=""
    # The display number's lock and socket were made for KWin, not by it.
    [ -n "$x_number" ] && rm -f "/tmp/.X$x_number-lock" "/tmp/.X11-unix/X$x_number"
    x_number=""
    [ -n "$nest_pid" ] && kill "$nest_pid" 2>/dev/null && wait "$nest_pid" 2>/dev/null
    nest_pid=""
}
on_cleanup stop_kwin

# KWin's outputs: "virtual", its framebuffer read through ScreenShot2; or,
# where KWin cannot composite with OpenGL (KWin 6 with no render node),
# which leaves it without ScreenShot2, "nested": a window of an Xvfb of
# ours, read from that Xvfb (in $nest).
kwin_outputs=virtual
nest=""

# start_kwin SCALE X11: KWin on a 1280 x 720 point output at SCALE, with
# Xwayland on a free display number, X11 programs "scaled by the system"
# (X11=system: KWin enlarges them) or scaling themselves (X11=themselves:
# Xwayland in the output's own pixels); WAYLAND_DISPLAY and DISPLAY set.
start_kwin() {
    local range pixels output themselves=false _
    stop_kwin
    pixels=$("$python" -c "print('%dx%d' % (round(1280 * $1), round(720 * $1)))")
    unset DISPLAY
    output=(--virtual)
    if [ "$kwin_outputs" = nested ]; then
        xvfb_screen="${pixels}x24"
        start_display || fail "no Xvfb for KWin's output"
        nest=$DISPLAY
        nest_pid=$xvfb_pid
        output=(--x11-display "$nest")
    fi
    # KWin 6 takes its outputs' scale from its own configuration, not from
    # --scale (which only sizes the mode): a 200 % session needs both.
    mkdir -p "$HOME/.config"
    "$python" - "$1" "$kwin_outputs" >"$HOME/.config/kwinoutputconfig.json" <<'PY'
import json, sys
scale = float(sys.argv[1])
name = {"virtual": "Virtual-0", "nested": "X11-0"}[sys.argv[2]]
mode = {"width": round(1280 * scale), "height": round(720 * scale), "refreshRate": 60000}
place = {"enabled": True, "outputIndex": 0, "position": {"x": 0, "y": 0}, "priority": 0}
json.dump([{"name": "outputs", "data": [{"connectorName": name, "mode": mode, "scale": scale}]},
           {"name": "setups", "data": [{"lidClosed": False, "outputs": [place]}]}], sys.stdout)
PY
    # The setting as Plasma writes it: KWin 5 reads Xwayland's scale from
    # kwinrc, KWin 6 whether X11 programs scale themselves from kdeglobals.
    rm -f "$HOME/.config/kwinrc"
    if [ "$2" = themselves ]; then
        themselves=true
        printf '[Xwayland]\nScale=%s\n' "$1" >"$HOME/.config/kwinrc"
    fi
    printf '[KScreen]\nXwaylandClientsScale=%s\n' "$themselves" >"$HOME/.config/kdeglobals"
    range=${VELMORA_DISPLAYS:-300 399}
    # Deliberately split into two words.
    # shellcheck disable=SC2086
    QT_LOGGING_RULES="kwin_scripting.debug=true" \
        KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 \
        "$python" "$here/kwin_session.py" xwayland $range "$work/x-number" \
        "$work/bin/kwin_wayland" "${output[@]}" --width 1280 --height 720 --scale "$1" \
        --socket velmora-kwin --xwayland --xwayland-xauthority "$work/xauth" \
        >"$work/kwin-$1.log" 2>&1 &
    kwin_pid=$!
    for _ in $(seq 100); do
        [ -S "$XDG_RUNTIME_DIR/velmora-kwin" ] && [ -s "$work/x-number" ] && break
        kill -0 "$kwin_pid" 2>/dev/null || break
        sleep 0.1
    done
    # Some machines cannot run it at all (no shared memory, a sandbox that
    # refuses its namespaces): that is a skip, with KWin's own words.
    if [ ! -S "$XDG_RUNTIME_DIR/velmora-kwin" ]; then
        tail -n 5 "$work/kwin-$1.log"
        echo "SKIP: KWin did not start here; the choice of native Wayland is not tested"
        exit 77
    fi
    x_number=$(cat "$work/x-number")
    rm -f "$work/x-number"
    export WAYLAND_DISPLAY=velmora-kwin DISPLAY=":$x_number" XAUTHORITY="$work/xauth"
    if [ "$kwin_outputs" = virtual ] && ! kwin_has_shot; then
        echo "   KWin takes no screenshots on its virtual output here; nested in an Xvfb instead"
        kwin_outputs=nested
        start_kwin "$1" "$2"
    fi
}

# kwin_has_shot: whether ScreenShot2 comes within 2 s of the start.
kwin_has_shot() {
    local _
    for _ in $(seq 10); do
        "$python" "$here/kwin_session.py" has-shot && return 0
        sleep 0.2
    done
    return 1
}

# kwin_shot: the workspace in its own pixels as raw RGB, $shot, $shot_size.
kwin_shot() {
    shot_number=$((shot_number + 1))
    shot="$work/shot$shot_number.rgb"
    if [ "$kwin_outputs" = nested ]; then
        import -display "$nest" -window root -depth 8 "rgb:$shot" || return 1
        shot_size=$(DISPLAY=$nest xdpyinfo | awk '/dimensions:/ {sub("x", " ", $2); print $2}')
        return 0
    fi
    shot_size=$("$python" "$here/kwin_session.py" shot "$work/shot.bgra") || return 1
    "$convert" -size "${shot_size/ /x}" -depth 8 "bgra:$work/shot.bgra" -alpha off \
        -depth 8 "rgb:$shot"
}

# expected FRAME: FRAME enlarged twice as raw RGB, in $expect.
expected() {
    expect="$work/expect-${1##*/}.rgb"
    "$convert" "$1" -sample 200% -depth 8 "rgb:$expect"
}

# await_picture NAME [TRIES [or-return]]: screenshots for up to 5 s (TRIES
# of them) until $expect stands in one pixel for pixel; then $found is
# "X Y DIFFERING BLACK-EDGE". Fails, or with or-return returns 1.
await_picture() {
    local tries=${2:-25}
    while [ "$tries" -gt 0 ]; do
        kwin_shot || fail "$1: KWin took no screenshot"
        # shellcheck disable=SC2086 # the size is two words
        found=$("$python" "$here/find_picture.py" "$shot" $shot_size "$expect" 1280 960) &&
            [ "$(echo "$found" | cut -d' ' -f3)" = 0 ] && return 0
        tries=$((tries - 1))
        sleep 0.2
    done
    [ "${3:-}" = or-return ] && return 1
    "$convert" -size "${shot_size/ /x}" -depth 8 "rgb:$shot" "$work/$1-last.png"
    fail "$1: no screenshot holds the replay's frame enlarged 2 times (last: $found, $work/$1-last.png)"
}

# Held long enough for a frame of the sanitizer build on a busy machine,
# short of the compositor's key repeat.
hold_s=0.3

# --- The frames: the title, and the title after Down.
replay_dir=$(game_dir replay "$root")
printf '1 save\n3 Down\n5 save\n' >"$replay_dir/keys.txt"
(cd "$replay_dir" && "$replay" keys.txt .) >"$replay_dir/out.txt" 2>&1 ||
    { cat "$replay_dir/out.txt"; fail "velmora-replay failed"; }

# The cases: KWin's scale, how X11 programs are scaled, and the window's
# size natively, in points and in pixels (a spare pixel where no whole
# number of points is 1280 x 960 pixels). Where KWin enlarges X windows the
# kit must go native; where Xwayland shows the output in its own pixels,
# X11 is sharp, with Xft.dpi set as Plasma sets it, in a 1280 x 960 window.
while read -r scale x11 points window; do
    name="scale$scale-$x11"
    start_kwin "$scale" "$x11"
    pixels=$("$python" -c "print('%dx%d' % (round(1280 * $scale), round(720 * $scale)))")
    monitor=$(xrandr --listmonitors | awk 'NR == 2 {print $3}' | sed 's#/[0-9-]*##g; s#+.*##')
    if [ "$x11" = themselves ]; then
        [ "$monitor" = "$pixels" ] ||
            fail "$name: Xwayland's monitor is $monitor, not $pixels: X11 programs not left to scale"
        path=x11
        dpi=$("$python" -c "print(round(96 * $scale))")
        echo "Xft.dpi: $dpi" | xrdb -merge || fail "$name: xrdb could not set Xft.dpi"
    else
        [ "$monitor" != "$pixels" ] ||
            fail "$name: Xwayland's monitor is the output's $pixels pixels: KWin enlarges no X window"
        path=wayland
    fi
    x_window=""
    dir=$(game_dir "$name" "$root")
    (cd "$dir" && exec env "$no_leak_check" "$velmora" >stderr.txt 2>&1) &
    game_pid=$!
    track_pid "$game_pid"
    wait_for_line "$dir/Log.txt" "first picture shown" 15 "$game_pid" ||
        fail "$name: the title did not come within 15 s"
    if [ "$path" = wayland ]; then
        grep -q "video on wayland: the compositor resamples Xwayland's windows" "$dir/Log.txt" ||
            fail "$name: Log.txt does not say native Wayland was chosen for KWin's resampling"
        grep -q "scale 2 from the output's scale, $scale pixels to a point: $points points, $window pixels" \
            "$dir/Log.txt" || fail "$name: Log.txt does not give the window $points points, $window pixels"
    else
        grep -q "video on x11: Xwayland shows the outputs in their own pixels" "$dir/Log.txt" ||
            fail "$name: Log.txt does not say X11 was chosen where Xwayland shows $pixels as it is"
        grep -q "scale 2 from Xft.dpi $dpi" "$dir/Log.txt" ||
            fail "$name: Log.txt does not take scale 2 from Xft.dpi $dpi"
        x_window=$(window_by_class "$velmora_class" 5) || true
        [ -n "$x_window" ] || fail "$name: no X window of the game"
        # KWin 5 rounds the window it keeps in points: a pixel more is spare.
        window=$(xwininfo -id "$x_window" | awk '/Width:/ {w = $2} /Height:/ {print w "x" $2}')
        case $window in
            128[01]x96[01]) ;;
            *) fail "$name: the X window is $window, not 1280x960" ;;
        esac
    fi
    grep -q "does not keep the window" "$dir/Log.txt" && fail "$name: KWin did not keep the fixed size"
    # The task bar's icon and name come from the entry KWin finds for the window.
    "$python" "$here/kwin_session.py" windows || fail "$name: KWin's scripting did not answer"
    seen=$(sed -n 's/.*velmora-window: //p' "$work/kwin-$scale.log" | tail -n 1)
    entry=$(echo "$seen" | cut -d'|' -f2)
    [ "$entry" = "$app_id" ] || fail "$name: KWin names the window's desktop entry '$entry', not $app_id ($seen)"
    # The entry's Icon=velmora, as KWin 5's QIcon names it; KWin 6 shows the
    # window's own 64 x 64 icon instead, where the window sends one.
    case $seen in
        *'QIcon("velmora"'* | *'QIcon(availableSizes[normal,Off]=QList(QSize(64, 64))'*) ;;
        *) fail "$name: KWin shows no icon named velmora for the window ($seen)" ;;
    esac
    seen=${seen%%,availableSizes*}
    expected "$replay_dir/frame-1.png"
    await_picture "$name-title"
    # Every pixel just outside the picture is KWin's frame, but for the
    # spare pixels: no black margin.
    spare=$(("${window%x*}" - 1280 + "${window#*x}" - 960))
    [ "$(echo "$found" | cut -d' ' -f4)" -le $((spare * 1280)) ] ||
        fail "$name: black beside the picture inside the window ($found, spare $spare)"
    "$python" "$here/kwin_session.py" key 108 "$hold_s" || fail "$name: KWin took no key"
    expected "$replay_dir/frame-5.png"
    # KWin may give a window shown a moment ago the keyboard only later (the
    # sanitizer build's on a busy machine was seen still at START): Down,
    # which only ever selects the exit item, is pressed once more then.
    if ! await_picture "$name-down" 15 or-return; then
        echo "   $name: no exit item 3 s after Down; Down once more"
        "$python" "$here/kwin_session.py" key 108 "$hold_s" || fail "$name: KWin took no key"
        await_picture "$name-down"
    fi
    "$python" "$here/kwin_session.py" key 1 "$hold_s" || fail "$name: KWin took no key"
    wait_end "$game_pid" 10 || fail "$name: Esc did not end the game within 10 s"
    [ "$end_status" -eq 0 ] || fail "$name: the game exited with $end_status after Esc"
    check_log_lines "$dir/Log.txt"
    read -r x y _ <<<"$found"
    pass "$name: $path chosen on $pixels, the frame 2 times pixel for pixel at $x,$y, no margin, Down and Esc; KWin: $seen"
done <<'EOF'
2 system 640x480 1280x960
1.5 system 854x640 1281x960
2 themselves - 1280x960
1.5 themselves - 1280x960
EOF
