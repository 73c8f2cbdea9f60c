#!/bin/sh
# SPDX-License-Identifier: MIT
# The keyboard and the frame's size after dialogs and menus, with real X input and no window
# manager: keypad plus works right after the reading dialog and after Escape from a menu, with
# no click in between, and a long hint leaves the frame's width (and the saved one) alone.
# Screenshots go to $QBX_ARTIFACTS/focus.
set -eu
. "$(dirname "$0")/support/common.inc"
scratch focus
# The frame's first width, archive windows maximized.
printf '[Settings]\nWindow=40 30 713 519 0 0 1\n' >"$QUILLBOX_CONFIG_DIR/Quillbox.ini"
width() {
    eval "$(xdotool getwindowgeometry --shell "$frame")"
    echo "$WIDTH"
}

mkdir "$work/data"
i=1
while [ $i -le 30 ]; do
    printf 'line %s\n' $i >"$work/data/file$i.txt"
    i=$((i + 1))
done
(cd "$work/data" && zip -q "$work/Listed.zip" ./*.txt)
"$program" "$work/Listed.zip" &
pid=$!
frame=""
i=0
while [ -z "$frame" ] && [ $i -lt 150 ]; do
    frame=$(xdotool search --onlyvisible --name "Listed.zip" 2>/dev/null | head -n1 || true)
    sleep 0.2
    i=$((i + 1))
done
[ -n "$frame" ] || fail "no frame with Listed.zip"
settled start
first=$(width)
# The pointer away from the toolbar and the menus, without a click.
xdotool mousemove --window "$frame" 400 300
settled start

# 1. Right after the reading dialog the keyboard is in the list: keypad plus selects every row.
xdotool key KP_Add
plus=$(shot_changed start after-plus 1000)
echo "pixels changed by keypad plus after the reading: $plus"
[ "$plus" -gt 1000 ] || fail "keypad plus after the reading dialog selected nothing"

# 2. The View menu opened with a click and left with Escape: its long hint has been shown.
xdotool mousemove --window "$frame" 75 8 click 1
shot_changed after-plus view-menu 100 >/dev/null
xdotool key Escape
xdotool mousemove --window "$frame" 400 300
settled after-escape
[ "$(width)" -eq "$first" ] || fail "the frame widened from $first to $(width) after a hint"

# 3. Keypad minus reaches the list without a click: the selection goes.
xdotool key KP_Subtract
minus=$(shot_changed after-escape after-minus 1000)
echo "pixels changed by keypad minus after Escape from the menu: $minus"
[ "$minus" -gt 1000 ] || fail "keypad minus after Escape from a menu cleared nothing"

# 4. The width saved at the end is the frame's first one.
kill -TERM "$pid"
i=0
while kill -0 "$pid" 2>/dev/null && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); done
kill -0 "$pid" 2>/dev/null && fail "SIGTERM did not end the program"
pid=""
grep -q "^Window=[0-9-]* [0-9-]* $first " "$QUILLBOX_CONFIG_DIR/Quillbox.ini" ||
    fail "saved width is not $first: $(grep '^Window=' "$QUILLBOX_CONFIG_DIR/Quillbox.ini")"
echo "focus end to end: ok"
