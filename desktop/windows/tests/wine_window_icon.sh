#!/bin/bash
# The icons Windows gives the game's window are the program's own: Wine
# hands the window class's big (32 x 32) and small (16 x 16) icon to X as
# _NET_WM_ICON, and each must be the same size's picture of velmora.ico,
# pixel for pixel, not the system's default.
# Usage: wine_window_icon.sh X_WINDOW_ID PATH/TO/velmora.ico   (DISPLAY set; exit 0 = pass)
set -u
window=$1 ico=$2
work=$(mktemp -d /tmp/velmora-wine-icon-XXXXXX)
trap 'rm -rf "$work"' EXIT

# One file per picture of the property: width, height, then 0xAARRGGBB a pixel.
xprop -id "$window" -notype -f _NET_WM_ICON 32c '=$0+\n' _NET_WM_ICON |
    sed 's/^_NET_WM_ICON=//' | tr -d ' ' | tr ',' '\n' |
    awk -v dir="$work" '
        left == 0 && !width { width = $1; next }
        left == 0 { left = width * $1; file = dir "/x11-" width ".txt"; print width > file; print $1 > file; next }
        { print > file; if (--left == 0) width = 0 }'

# size, its index in velmora.ico
for entry in "32 2" "16 0"; do
    read -r size index <<<"$entry"
    {
        echo "$size"
        echo "$size"
        /usr/bin/convert "${ico}[$index]" -depth 8 rgba:- | od -An -v -tu1 -w4 |
            awk 'NF == 4 {printf "%.0f\n", $4 * 16777216 + $1 * 65536 + $2 * 256 + $3}'
    } >"$work/ico-$size.txt"
    if [ ! -f "$work/x11-$size.txt" ]; then
        echo "FAIL: the window has no ${size}x$size icon: $(ls "$work")"
        exit 1
    fi
    cmp -s "$work/x11-$size.txt" "$work/ico-$size.txt" ||
        { echo "FAIL: the window's ${size}x$size icon is not velmora.ico's"; exit 1; }
done
echo "ok: the window's 32x32 and 16x16 icons are velmora.ico's, pixel for pixel"
