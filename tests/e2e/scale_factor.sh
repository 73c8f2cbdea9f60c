#!/bin/sh
# SPDX-License-Identifier: MIT
# At QT_SCALE_FACTOR=2 the real program looks the same as at 1, twice as large: the archive
# window grabbed at both scales, the scale-2 picture halved, must be the scale-1 picture's size
# and differ from it only by the smoothing of text and edges, with the header band's
# boundaries at the same places. Pictures go to $QBX_ARTIFACTS/scale_factor.
set -eu
. "$(dirname "$0")/support/common.inc"
scratch scale_factor
for tool in xdotool import compare convert identify zip; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps installs it)"
done
export HOME="$work/home"
mkdir -p "$HOME/Extracted"

# A small archive with fixed names, sizes and dates.
src="$work/Pack"
mkdir -p "$src/docs"
for f in README.txt docs/guide.txt docs/notes.txt; do
    seq 1 400 | sed "s|^|$f |" >"$src/$f"
done
find "$src" -exec touch -d '2026-12-31 23:59:00' {} +
(cd "$work" && TZ=UTC zip -q -X -D -r "$HOME/Pack.zip" Pack)

# Grabs window $1 into $art/$2.png once two shots in a row are alike.
grab() {
    import -window "$1" "$art/$2.png"
    i=0
    while [ $i -lt 50 ]; do
        sleep 0.2
        import -window "$1" "$art/$2.next.png"
        [ "$(changed "$2" "$2.next")" = 0 ] && break
        mv "$art/$2.next.png" "$art/$2.png"
        i=$((i + 1))
    done
    rm -f "$art/$2.next.png"
}
# Runs the program at scale $1 with the frame at a fixed place and size and the archive window
# maximized in it, grabs the frame into $art/scale$1.png and ends the program.
picture() {
    printf '[Settings]\nWindow=10 10 600 400 0 0 1\n[Directories]\nUnZip Path=%s\nStartUp Path=%s\n' \
        "$HOME/Extracted" "$HOME" >"$QUILLBOX_CONFIG_DIR/Quillbox.ini"
    (cd "$HOME" && exec env QT_SCALE_FACTOR="$1" "$program" "$HOME/Pack.zip") >>"$work/run.log" 2>&1 &
    pid=$!
    frame=$(wait_window "Pack.zip" 30) || { cat "$work/run.log" >&2; fail "no window at scale $1"; }
    wait_reading
    # The pointer off the window, so that no hover look differs.
    xdotool mousemove 1279 1023
    grab "$frame" "scale$1"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=""
}
picture 1
picture 2

one=$(identify -format '%w %h' "$art/scale1.png")
two=$(identify -format '%w %h' "$art/scale2.png")
[ "$two" = "$((${one% *} * 2)) $((${one#* } * 2))" ] ||
    fail "the window is $one at scale 1 but $two at scale 2"
convert "$art/scale2.png" -filter box -resize 50% "$art/halved.png"

# Nearly every pixel alike: text and anti-aliased edges render a little differently at twice
# the size, but a column, the band or a row in another place moves whole lines of pixels.
total=$((${one% *} * ${one#* }))
differ=$(compare -metric AE -fuzz 35% "$art/scale1.png" "$art/halved.png" null: 2>&1 || true)
differ=${differ%%.*}
[ $((differ * 100)) -le "$total" ] ||
    fail "$differ of $total pixels differ between scale 1 and scale 2 halved"

# The band's boundaries, and every other upright black line: the columns holding a black run
# at least 18 pixels tall (taller than a toolbar glyph). Each header ends in one, as tall as
# the band.
lines() {
    convert "$1" -colorspace gray -threshold 15% -negate -morphology Erode rectangle:1x18 \
        -scale "${one% *}x1!" -threshold 0 txt:- |
        sed -n 's/^\([0-9]*\),0: .*#FFFFFF.*/\1/p' | tr '\n' ' '
}
a=$(lines "$art/scale1.png")
b=$(lines "$art/halved.png")
[ "$(echo "$a" | wc -w)" -ge 5 ] || fail "no header boundaries found at scale 1: $a"
[ "$a" = "$b" ] || fail "upright lines lie at $a at scale 1 but at $b at scale 2"
echo "ok: window $one and $two; $differ of $total pixels differ; lines at $a"
