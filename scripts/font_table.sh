#!/usr/bin/env bash
# Makes the kit's compiled-in font on purpose, from one named release of GNU
# Unifont, so that the picture never depends on the font a machine has:
# kit/font/font_table.cpp, the Unifont licence beside it, and the glyphs
# the text tests compare with (kit/frame/tests/unifont_sample.hex).
# Usage: scripts/font_table.sh [--check]
#   --check  makes them aside and fails unless they equal the committed files
#            byte for byte.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
check=false
case "${1:-}" in
    "") ;;
    --check) check=true ;;
    *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

# Debian 12's unifont package; every Debian mirror keeps it in its pool.
version=15.0.01
deb=unifont_15.0.01-2_all.deb
sha256=94a81ded10cb6d810fd1982edbe9587bf3b6af6fa2cb9bee4d00477131097a84
mirror=${VELMORA_DEBIAN_MIRROR:-http://deb.debian.org/debian}
# The code points the text tests draw: the game's texts and the test cases.
sample=(0020 002C 002D 0031 0032 0034 003A 003E 0041 0042 0043 0045 0050 0053 005C 0063 0065
        0069 006E 0072 0073 0074 0077 007E 00B0 0391 2170 2190 2191 2192 2193 2460 2502 3042
        3044 304B 3059 305A 305F 3061 3063 3064 3067 3068 306A 306E 3079 3081 3088 3089 308B
        308C 3092 30AD 30EB 30FB 30FC 4E26 4E86 4F5C 52DD 5834 5B9A 6240 629E 64CD 6A2A 6C7A
        6ECC 6F3E 7199 7389 7D42 7E26 843D 9078 FF5E FF61 FF71 FF9F)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "Fetching GNU Unifont $version ($deb)"
/usr/lib/apt/apt-helper -o APT::Sandbox::User=root download-file "$mirror/pool/main/u/unifont/$deb" "$work/$deb" \
    "SHA256:$sha256" >/dev/null
dpkg-deb -x "$work/$deb" "$work/unifont"
hex=$work/unifont/usr/share/unifont
c++ -std=c++17 -O2 -Wall -Wextra -I"$root" "$root"/tools/font_gen/*.cpp -o "$work/make_font_table"

out=$work/out
mkdir -p "$out/kit/font" "$out/kit/frame/tests"
# The Japanese file first: its glyphs win over the general one's.
"$work/make_font_table" "$out/kit/font/font_table.cpp" "$hex/unifont_jp.hex" "$hex/unifont.hex"
cp "$work/unifont/usr/share/doc/unifont/copyright" "$out/kit/font/unifont-copyright"
for code in "${sample[@]}"; do
    grep -h -m1 "^$code:" "$hex/unifont_jp.hex" "$hex/unifont.hex" | head -n 1
done >"$out/kit/frame/tests/unifont_sample.hex"
[ "$(wc -l <"$out/kit/frame/tests/unifont_sample.hex")" -eq ${#sample[@]} ] ||
    { echo "font_table.sh: Unifont $version lacks some of the sample's code points" >&2; exit 1; }

files=(kit/font/font_table.cpp kit/font/unifont-copyright kit/frame/tests/unifont_sample.hex)
if $check; then
    differ=0
    for file in "${files[@]}"; do
        cmp -s "$out/$file" "$root/$file" || { echo "differs: $file"; differ=1; }
    done
    [ "$differ" -eq 0 ] && echo "font_table.sh: the committed files are Unifont $version's, byte for byte"
    exit "$differ"
fi
for file in "${files[@]}"; do cp "$out/$file" "$root/$file"; done
echo "font_table.sh: wrote ${files[*]}"
