#!/bin/sh
# SPDX-License-Identifier: MIT
# A mouse selection enables Extract at once, with real X input: click a row, press Ctrl+E with
# no other key or menu in between, and UnZip Options comes up; Escape there extracts nothing.
# Then a click below the rows clears the selection, and Ctrl+E shows nothing.
# Screenshots of a failure go to $QBX_ARTIFACTS/click_extract.
set -eu
. "$(dirname "$0")/support/common.inc"
scratch click_extract
out="$work/out"
# Archive windows open maximized, so the frame's title names the archive and the list fills it.
printf '[Settings]\nWindow=40 30 800 600 0 0 1\n[Directories]\nUnZip Path=%s\n' "$out" \
    >"$QUILLBOX_CONFIG_DIR/Quillbox.ini"

# Enough rows to fill the window: a click in its middle lands on a row.
python3 - "$work/Many.zip" "$work/Few.zip" <<'EOF'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for i in range(200):
        z.writestr("file%03d.txt" % i, "line %d\n" % i)
with zipfile.ZipFile(sys.argv[2], "w") as z:
    z.writestr("only.txt", "one\n")
EOF

# Starts the program on archive $1 and waits until its reading has ended; sets pid and frame.
start() {
    "$program" "$work/$1" &
    pid=$!
    frame=$(wait_window "$1" 30) || fail "no frame with $1"
    sleep 1
    wait_reading
    # The keyboard is in the list after the reading; the pointer rests away from it.
    xdotool mousemove --window "$frame" 780 580
    settled "$1-start"
}
stop() {
    kill -TERM "$pid"
    i=0
    while kill -0 "$pid" 2>/dev/null && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); done
    kill -0 "$pid" 2>/dev/null && fail "SIGTERM did not end the program"
    pid=""
}

# 1. A click on a row, then Ctrl+E at once.
start Many.zip
xdotool mousemove --window "$frame" 300 300 click 1
xdotool key ctrl+e
options=$(wait_window "^UnZip Options$" 15) || fail "Ctrl+E after a click showed no UnZip Options"
xdotool windowfocus --sync "$options" 2>/dev/null || true
xdotool key Escape
i=0
while xdotool search --onlyvisible --name "^UnZip Options$" >/dev/null 2>&1 && [ $i -lt 100 ]; do
    sleep 0.2
    i=$((i + 1))
done
[ $i -lt 100 ] || fail "Escape left UnZip Options open"
[ ! -e "$out" ] || fail "Escape in UnZip Options extracted something"
stop

# 2. Keypad plus selects the only row; a click below it clears the selection, and Ctrl+E then
# shows nothing.
start Few.zip
xdotool key KP_Add
shot_changed Few.zip-start few-selected 100 >/dev/null
xdotool mousemove --window "$frame" 300 400 click 1
xdotool key ctrl+e
if wait_window "^UnZip Options$" 3 >/dev/null; then
    fail "Ctrl+E with the selection cleared by a click showed UnZip Options"
fi
stop
echo "click and extract end to end: ok"
