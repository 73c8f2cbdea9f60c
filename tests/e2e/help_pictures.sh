#!/bin/sh
# SPDX-License-Identifier: MIT
# The help book's pictures can be made again from the real program: scripts/make-help-pictures
# run into a scratch folder writes every picture a page of the book shows, each a real picture
# of the program (not one flat colour), and the archive window at scale 2 is exactly twice the
# size of the one at scale 1. The pictures go to $QBX_ARTIFACTS/help_pictures.
set -eu
. "$(dirname "$0")/support/common.inc"
scratch help_pictures
source=${QBX_SOURCE_DIR:?QBX_SOURCE_DIR is not set}
book="$source/resources/help/qboxlite"
for tool in identify xvfb-run xdotool zip; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps installs it)"
done
out="$art/pictures"
rm -rf "$out"
"$source/scripts/make-help-pictures" --out "$out" "$program" >"$work/make.log" 2>&1 ||
    { cat "$work/make.log" >&2; fail "scripts/make-help-pictures failed"; }

# Every picture the pages show, by its name below images/.
names=$(sed -n 's/.*<img [^>]*src="images\/\([^"]*\)".*/\1/p' "$book"/*.html | sort -u)
[ -n "$names" ] || fail "the book shows no pictures"
for name in $names; do
    [ -f "$out/$name" ] || fail "the script made no $name, which the book shows"
    [ "$(identify -format '%m' "$out/$name")" = PNG ] || fail "$name is not a PNG picture"
    colours=$(identify -format '%k' "$out/$name")
    [ "$colours" -ge 8 ] || fail "$name has only $colours colours: no window was grabbed"
done
for name in archive-window.png archive-window-2x.png; do
    echo "$names" | grep -qx "$name" || fail "the book does not show $name"
done

one=$(identify -format '%w %h' "$out/archive-window.png")
two=$(identify -format '%w %h' "$out/archive-window-2x.png")
[ "$two" = "$((${one% *} * 2)) $((${one#* } * 2))" ] ||
    fail "the archive window is $one at scale 1 but $two at scale 2"
echo "ok: $(echo "$names" | wc -w) pictures; archive window $one and $two"
