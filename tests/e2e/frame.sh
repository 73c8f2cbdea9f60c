#!/bin/sh
# SPDX-License-Identifier: MIT
# The frame end to end on a virtual X display: the sibling refusal, start-up from scripts/run
# with toolbar and status bar, F1, a second start handing over a real archive, and keypad plus
# and minus through real X input. Screenshots go to $QBX_ARTIFACTS/frame.
set -eu
. "$(dirname "$0")/support/common.inc"
root=$(cd "$(dirname "$0")/../.." && pwd)
scratch frame
# Archive windows open maximized.
printf '[Settings]\nWindow=40 30 800 600 0 0 1\n' >"$QUILLBOX_CONFIG_DIR/Quillbox.ini"
pids=""
cleanup() {
    for p in $pids; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
bound() { grep -q "@$1$(id -u)/$DISPLAY\$" /proc/net/unix; }
# Runs the key(s) $2 until process $1 has ended (at most 20 tries a second apart): the first
# press may come before the message box has the keyboard.
press_until_gone() {
    i=0
    while kill -0 "$1" 2>/dev/null && [ $i -lt 20 ]; do
        xdotool key "$2"
        j=0
        while kill -0 "$1" 2>/dev/null && [ $j -lt 10 ]; do sleep 0.1; j=$((j + 1)); done
        i=$((i + 1))
    done
}

# 1. Beside the sibling program the start refuses with its message and ends with status 0.
python3 -c '
import os, socket, sys, time
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind("\0CrateworksClass%d/%s" % (os.getuid(), os.environ["DISPLAY"]))
s.listen(4)
open(sys.argv[1], "w").close()
time.sleep(60)
' "$work/sibling.ready" &
sibling=$!
pids="$pids $sibling"
i=0
while [ ! -e "$work/sibling.ready" ]; do
    [ $i -lt 200 ] || fail "the stand-in sibling program did not start"
    sleep 0.1
    i=$((i + 1))
done
"$program" "$work/never.zip" &
refused=$!
wait_window "Quillbox Lite" >/dev/null || fail "no message beside the sibling program"
settled sibling-refusal
bound QuillboxClass && fail "a refused start became the running instance"
press_until_gone $refused Return
kill -0 $refused 2>/dev/null && fail "the refusal's message did not close"
status=0
wait $refused || status=$?
[ $status -eq 0 ] || fail "refused start ended with $status"
kill $sibling
wait $sibling 2>/dev/null || true

# 2. scripts/run builds and starts the program with a real archive on its command line: the
# frame with its toolbar and status bar, and the archive's window with its columns filled.
mkdir "$work/data"
i=1
while [ $i -le 30 ]; do
    printf 'line %s\n' $i >"$work/data/file$i.txt"
    # Sizes fall as the names rise, so sorting by size moves every row.
    head -c $(((31 - i) * 100)) /dev/zero >>"$work/data/file$i.txt"
    i=$((i + 1))
done
(cd "$work/data" && zip -q "$work/First.zip" ./*.txt && zip -q "$work/Handed.zip" file1*.txt)
# Other end-to-end scripts may build the same tree: one build at a time.
( flock 9; "$root/scripts/run" "$work/First.zip" >"$work/run.log" 2>&1 9>&- & echo $! >"$work/run.pid"
  wait_window "First.zip" 480 >"$work/frame.id" || true ) 9>"$root/build/.run.lock"
pids="$pids $(cat "$work/run.pid")"
frame=$(cat "$work/frame.id")
[ -n "$frame" ] || { cat "$work/run.log" >&2; fail "no frame with First.zip from scripts/run"; }
settled frame
eval "$(xdotool getwindowgeometry --shell "$frame")"
[ "$WIDTH" -ge 300 ] && [ "$HEIGHT" -ge 200 ] || fail "frame too small: ${WIDTH}x$HEIGHT"
bound QuillboxClass || fail "the frame does not listen for second starts"

# 3. F1 opens the help window.
help=$(open_help "$frame") || fail "F1 opened no help"
settled help
xdotool windowunmap "$help" 2>/dev/null || true

# 4. A second start hands a real archive over; it opens maximized (ChildMaximized comes from
# the settings), which puts its name into the frame's title.
second=0
"$program" "$work/Handed.zip" || second=$?
[ $second -eq 0 ] || fail "second start ended with $second"
wait_window "Handed.zip" >/dev/null || fail "the handed-over archive did not open"
settled archive-window

# 5. A toolbar button's hint shows while the pointer is over it and goes when the pointer jumps
# away (the Open button sits at 43,35 of the frame).
xdotool mousemove --window "$frame" $((WIDTH / 2)) $((HEIGHT / 2))
settled before-hover
xdotool mousemove --window "$frame" 43 35
hover=$(shot_changed before-hover hover-open 50)
[ "$hover" -gt 50 ] || fail "no hint over the Open button"
xdotool mousemove --window "$frame" $((WIDTH / 2)) $((HEIGHT / 2))
i=0
shot after-hover
while [ "$(changed before-hover after-hover)" != 0 ] && [ $i -lt 75 ]; do
    sleep 0.2
    shot after-hover
    i=$((i + 1))
done
left=$(changed before-hover after-hover)
echo "pixels changed: over the Open button $hover, after the jump away $left"
[ "$left" -eq 0 ] || fail "the hint stayed after the pointer left the button"

# 6. Keypad plus selects every row and keypad minus clears them again, seen on the screen.
xdotool mousemove --window "$frame" $((WIDTH / 2)) $((HEIGHT / 2)) click 1
settled before-keys
xdotool key KP_Add
plus=$(shot_changed before-keys after-plus 1000)
xdotool key KP_Subtract
# Cleared again: back close to the screen before the keys (the clicked row aside).
i=0
while [ $i -lt 75 ]; do
    shot after-minus
    [ "$(changed before-keys after-minus)" -lt "$plus" ] && break
    sleep 0.2
    i=$((i + 1))
done
settled after-minus
minus=$(changed before-keys after-minus)
echo "pixels changed: keypad plus $plus, then minus $minus"
[ "$plus" -gt 1000 ] || fail "keypad plus changed nothing on the screen"
[ "$minus" -lt "$plus" ] || fail "keypad minus did not clear the selection"

# 7. F5 reads the archive again (the screen stays the same), a click on the "Original" header
# sorts by size (the rows move), File Details opens from the View menu (its title clicked, then
# the item's mnemonic F).
xdotool key F5
settled after-f5
xdotool mousemove --window "$frame" 283 57 click 1
moved=$(shot_changed after-f5 after-header-click 1000)
echo "pixels changed by the header click: $moved"
[ "$moved" -gt 1000 ] || fail "the header click did not re-sort the rows"
xdotool mousemove --window "$frame" 75 8 click 1
# The item's mnemonic only once the popup is on the screen.
shot_changed after-header-click view-menu 100 >/dev/null
xdotool key f
details=$(wait_window "File Details" 10) || fail "File Details did not open"
settled file-details
xdotool key Escape
i=0
while xdotool search --onlyvisible --name "File Details" >/dev/null 2>&1 && [ $i -lt 100 ]; do
    sleep 0.1
    i=$((i + 1))
done

# 8. SIGTERM ends the program through its close query: the settings are written.
kill -TERM "$(cat "$work/run.pid")"
i=0
while kill -0 "$(cat "$work/run.pid")" 2>/dev/null && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); done
kill -0 "$(cat "$work/run.pid")" 2>/dev/null && fail "SIGTERM did not end the program"
grep -q 'ToolBar=1' "$QUILLBOX_CONFIG_DIR/Quillbox.ini" || fail "no settings written at the end"
echo "frame end to end: ok"
