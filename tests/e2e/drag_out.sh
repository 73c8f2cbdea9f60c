#!/bin/sh
# SPDX-License-Identifier: MIT
# Dragging entries out of an archive list with real X input: one row onto a Qt window and three
# rows onto a GTK window (UnZip Options accepted in between, the files each received compared
# byte for byte with their entries, the drop point checked), a release over the root window
# doing nothing, a stored archive dragged onto the free part of our own frame's MDI area
# opening as an archive window, and targets that stop answering or vanish during the options
# dialog: the files stay and a message says where. Screenshots go to $QBX_ARTIFACTS/drag_out.
set -eu
. "$(dirname "$0")/support/common.inc"
scratch drag_out
started=$(date +%s)
qt_target=${QBX_QT_DROP_TARGET:?QBX_QT_DROP_TARGET is not set}
gtk_target="$(cd "$(dirname "$0")" && pwd)/support/gtk_drop_target.py"
[ -x /usr/bin/python3 ] || fail "/usr/bin/python3 is missing: the GTK drop target cannot run"
out="$work/out"
# A click gone astray must not start a real viewer: the shell's tools are stand-ins that log.
mkdir "$work/bin"
for tool in xdg-open xdg-mime; do
    printf '#!/bin/sh\necho "%s $*" >>"%s/shell.log"\n' "$tool" "$work" >"$work/bin/$tool"
    chmod +x "$work/bin/$tool"
done
PATH="$work/bin:$PATH"
export PATH
# The frame on the left, rows in archive order. Archive windows are not maximized: a drop on one
# adds files to its archive, so opening one needs the free part of the frame's MDI area.
printf '[Settings]\nWindow=0 0 640 700 0 0 0\n[View]\nSort on=1\n' >"$QUILLBOX_CONFIG_DIR/Quillbox.ini"
printf '[UnZip]\nAction=1\nRestore=1\nOverwrite=0\nLFtoCRLF=0\n[Directories]\nUnZip Path=%s\n' \
    "$out" >>"$QUILLBOX_CONFIG_DIR/Quillbox.ini"
fail() {
    import -window root "$art/failure.png" 2>/dev/null || true
    echo "FAIL: $*" >&2
    for log in "$work"/*.log; do
        [ -f "$log" ] && { echo "--- $log" >&2; cat "$log" >&2; }
    done
    exit 1
}
targets=""
end_all() {
    for t in $targets; do
        # A target stopped on purpose takes no signal until it runs again.
        kill -CONT "$t" 2>/dev/null || true
        kill "$t" 2>/dev/null || true
        wait "$t" 2>/dev/null || true
    done
    end_scratch
}
trap end_all EXIT

# Rows 0 to 3: a text, ~200 KB of random bytes, a file in a directory, a stored archive.
python3 - "$work/Drag.zip" <<'EOF'
import io, random, sys, zipfile
random.seed(13)
inner = io.BytesIO()
with zipfile.ZipFile(inner, "w") as z:
    z.writestr("inside.txt", b"inside the inner archive\n")
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("Notes.txt", b"notes to drag, line after line\n" * 40, zipfile.ZIP_DEFLATED)
    z.writestr("Random.bin", bytes(random.randrange(256) for _ in range(200000)),
               zipfile.ZIP_STORED)
    z.writestr("folder/Deep.txt", b"a file in a directory\n", zipfile.ZIP_DEFLATED)
    z.writestr("Inner.zip", inner.getvalue(), zipfile.ZIP_STORED)
EOF

# start_target NAME COMMAND...: starts a drop target, logging to $work/NAME.log, and waits for
# its READY.
start_target() {
    name=$1
    shift
    "$@" --title "$name" --log "$work/$name.log" >"$work/$name.out" 2>&1 &
    targets="$targets $!"
    i=0
    until grep -qx READY "$work/$name.out" 2>/dev/null; do
        [ $i -lt 100 ] || fail "the drop target $name never became ready: $(cat "$work/$name.out")"
        sleep 0.2
        i=$((i + 1))
    done
}
start_target QtTarget "$qt_target" --geometry 400x340+700+50
qt_pid=${targets##* }
start_target GtkTarget /usr/bin/python3 "$gtk_target" --geometry 400x340+700+450
gtk_pid=${targets##* }

"$program" "$work/Drag.zip" &
pid=$!
wait_window "^Quillbox Lite$" 30 >/dev/null || fail "no frame"
sleep 1
wait_reading
xdotool mousemove 300 950
settled base

# bands BEFORE AFTER: the horizontal bands (first and last y, leftmost x) in which two screenshots
# differ across much of a line, as a selection bar does and a status text does not; one per line.
bands() {
    convert "$art/$1.png" "$art/$2.png" -compose difference -composite -colorspace gray \
        -threshold 0 -depth 8 gray:- | python3 -c '
import sys
data, width = sys.stdin.buffer.read(), int(sys.argv[1])
band = None
for y in range(len(data) // width + 1):
    line = data[y * width:(y + 1) * width]
    if sum(1 for v in line if v) >= 120:
        x = next(i for i, v in enumerate(line) if v)
        band = [band[0], y, min(band[2], x)] if band else [y, y, x]
    elif band:
        print(*band)
        band = None
' "$(identify -format %w "$art/$1.png")"
}

# Where the rows are: Home selects row 0, End row 3; their bars give the first row and the pitch.
xdotool key Home
settled home
# shellcheck disable=SC2046
set -- $(bands base home | head -n1)
[ $# -eq 3 ] || fail "Home selected no row that shows"
row0=$((($1 + $2) / 2))
name_x=$(($3 + 12))
xdotool key End
settled end
# shellcheck disable=SC2046
set -- $(bands home end | tail -n1)
[ $# -eq 3 ] || fail "End selected no row that shows"
pitch=$(((($1 + $2) / 2 - row0) / 3))
[ "$pitch" -ge 10 ] && [ "$pitch" -le 40 ] || fail "a row pitch of $pitch px is not believable"
echo "rows: first at y=$row0, pitch $pitch px, names from x=$name_x"
row_y() { echo $((row0 + $1 * pitch)); }

# click ROW [MODIFIER]: a plain or modified click on a row's name.
click() {
    if [ $# -gt 1 ]; then
        xdotool mousemove "$name_x" "$(row_y "$1")" keydown "$2" click 1 keyup "$2"
    else
        xdotool mousemove "$name_x" "$(row_y "$1")" click 1
    fi
    sleep 0.3
}

# drag ROW X Y: presses on a row (away from the last click, so no double click is seen), moves in
# small steps to X,Y in root coordinates, rests there and releases.
drag() {
    sleep 1
    x=$((name_x + 20))
    y=$(row_y "$1")
    chain="mousemove $x $y sleep 0.2 mousedown 1 sleep 0.1"
    n=1
    while [ $n -le 40 ]; do
        chain="$chain mousemove $((x + ($2 - x) * n / 40)) $((y + ($3 - y) * n / 40)) sleep 0.02"
        n=$((n + 1))
    done
    # shellcheck disable=SC2086
    xdotool $chain mousemove $(($2 + 1)) "$3" sleep 0.2 mousemove "$2" "$3" sleep 0.3 mouseup 1
}

# accept_options: Enter in the UnZip Options dialog, which must come.
accept_options() {
    options=$(wait_window "^UnZip Options$" 30) || fail "$1: the release showed no UnZip Options"
    focus_window "$options"
    xdotool key Return
}

# ends LOG: how many drops LOG holds.
ends() {
    n=$(grep -cx END "$1" 2>/dev/null) || true
    echo "${n:-0}"
}

# received NAME DROPS X Y ENTRIES...: waits for the target's drop number DROPS to end, then checks
# it: the point X,Y (root) in the target's coordinates, each entry received once, extracted to the
# UnZip Path and equal to the entry byte for byte, and nothing else extracted.
received() {
    log="$work/$1.log"
    i=0
    until [ "$(ends "$log")" -ge "$2" ]; do
        [ $i -lt 300 ] || fail "$1 logged no drop number $2 within 60 s"
        sleep 0.2
        i=$((i + 1))
    done
    eval "$(xdotool getwindowgeometry --shell "$(wait_window "^$1$" 5)")"
    target=$1 drops=$2 rx=$3 ry=$4
    shift 4
    python3 - "$log" "$drops" $((rx - X)) $((ry - Y)) "$work/Drag.zip" "$out" "$@" <<'EOF' ||
import os, sys, zipfile
log, drops, x, y, archive, out = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), \
    int(sys.argv[4]), sys.argv[5], sys.argv[6]
wanted = sys.argv[7:]
blocks, block = [], None
for line in open(log, encoding="utf-8", errors="surrogateescape").read().splitlines():
    if line.startswith("DROP "):
        block = [line]
    elif line == "END":
        blocks.append(block)
        block = None
    else:
        block.append(line)
if len(blocks) != drops:
    sys.exit("%d drops logged, %d expected" % (len(blocks), drops))
head, paths = blocks[-1][0].split(), blocks[-1][1:]
bad = []
if abs(int(head[1]) - x) > 2 or abs(int(head[2]) - y) > 2:
    bad.append("dropped at %s %s, released at %d %d" % (head[1], head[2], x, y))
names = sorted(os.path.relpath(p, out) for p in paths)
if names != sorted(wanted):
    bad.append("received %s, dragged %s" % (names, sorted(wanted)))
with zipfile.ZipFile(archive) as z:
    for p in paths:
        name = os.path.relpath(p, out)
        if name in wanted:
            with open(p, "rb") as f:
                if f.read() != z.read(name):
                    bad.append("differs from its entry: " + p)
found = sorted(os.path.relpath(os.path.join(top, n), out)
               for top, dirs, files in os.walk(out) for n in files)
if found != sorted(wanted):
    bad.append("extracted %s, dragged %s" % (found, sorted(wanted)))
for line in bad:
    print(line, file=sys.stderr)
sys.exit(1 if bad else 0)
EOF
        fail "$target received the wrong drop"
    echo "$target: $# file(s) received at the release point, equal to their entries"
}

# The meters of a run are gone: the next drag starts from a quiet frame.
quiet() {
    i=0
    while xdotool search --onlyvisible --name "^(UnZip Options|UnZip Status)$" >/dev/null 2>&1; do
        [ $i -lt 150 ] || fail "$1: the extraction's windows stayed open"
        sleep 0.2
        i=$((i + 1))
    done
}

# 1. One row onto the Qt window.
click 1
drag 1 900 200
accept_options "one row onto Qt"
received QtTarget 1 900 200 Random.bin
quiet "one row onto Qt"
rm -rf "$out"

# 2. Three rows, a click and a shift+click, onto the GTK window.
click 0
click 2 shift
drag 2 850 620
accept_options "three rows onto GTK"
received GtkTarget 1 850 620 Notes.txt Random.bin folder/Deep.txt
quiet "three rows onto GTK"
rm -rf "$out"

# 3. A release over the root window, on no window at all: no dialog, nothing extracted, no drop.
[ -z "$(xdotool search --onlyvisible --name . 2>/dev/null | while read -r w; do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    [ "$X" -le 300 ] && [ $((X + WIDTH)) -gt 300 ] && [ "$Y" -le 900 ] && [ $((Y + HEIGHT)) -gt 900 ] &&
        echo "$w"
done)" ] || fail "a window covers the root window's free point 300,900"
click 0
drag 0 300 900
sleep 3
xdotool search --onlyvisible --name "^UnZip Options$" >/dev/null 2>&1 &&
    fail "a release over the root window showed UnZip Options"
[ ! -e "$out" ] || fail "a release over the root window extracted: $(ls -R "$out")"
# Nor into the private place entries are opened from.
cache=${XDG_CACHE_HOME:-$HOME/.cache}/quillbox
[ -z "$(find "$cache" -type f 2>/dev/null | head -n1)" ] ||
    fail "a release over the root window extracted: $(find "$cache" -type f)"
[ "$(ends "$work/QtTarget.log")" -eq 1 ] && [ "$(ends "$work/GtkTarget.log")" -eq 1 ] ||
    fail "a release over the root window dropped files on a target"
kill -0 "$pid" 2>/dev/null || fail "the program ended after a release over the root window"
echo "a release over the root window did nothing"

# not_taken WHAT: the files stay extracted and a message box (captioned "Error") says so; Enter
# closes it and the program runs on.
not_taken() {
    wait_window "^Error$" 20 >/dev/null || fail "$1: no message said the files were not taken"
    [ -f "$out/Notes.txt" ] || fail "$1: the extracted file is gone"
    xdotool key Return
    sleep 0.5
    kill -0 "$pid" 2>/dev/null || fail "the program ended after $1"
    echo "$1: the files stayed in $out and a message said so"
}

# 5. A target that stops answering while the options are shown: after the run it is sent no drop.
rm -rf "$out"
click 0
drag 0 900 200
wait_window "^UnZip Options$" 30 >/dev/null || fail "no UnZip Options before the Qt window stopped"
kill -STOP "$qt_pid"
xdotool key Return
not_taken "a target that stopped answering"
kill -CONT "$qt_pid"
sleep 1
[ "$(ends "$work/QtTarget.log")" -eq 1 ] || fail "the stopped target got a drop after all"
quiet "a target that stopped answering"

# 6. A target that is gone by the end of the run: nothing is attempted on the dead window.
rm -rf "$out"
click 0
drag 0 850 620
wait_window "^UnZip Options$" 30 >/dev/null || fail "no UnZip Options before the GTK window went"
kill "$gtk_pid"
wait "$gtk_pid" 2>/dev/null || true
xdotool key Return
not_taken "a target that vanished"
quiet "a target that vanished"

# 4. The stored archive onto the free part of our own frame's MDI area (below the archive window,
# where the screen is one colour): it opens as an archive window of its own. Maximized with a
# double click on its caption, the window puts its name into the frame's title.
own_x=300 own_y=600
[ "$(convert "$art/base.png" -crop 41x41+$((own_x - 20))+$((own_y - 20)) -format %k info:)" -eq 1 ] ||
    fail "the point $own_x,$own_y is not on the free MDI area"
click 3
settled before-own
drag 3 "$own_x" "$own_y"
accept_options "the archive onto our frame"
quiet "the archive onto our frame"
[ -f "$out/Inner.zip" ] || fail "the archive dragged onto our frame was not extracted to $out"
settled after-own
# The new window is the lowest tall change: the last band of more than 40 lines, once bands a
# few lines apart (split by a line of its own that did not change) are taken together.
# shellcheck disable=SC2046
set -- $(bands before-own after-own | awk '
    n && $1 - e <= 4 { e = $2; if ($3 < x) x = $3; next }
    n && e - s > 40 { last = s " " e " " x }
    { s = $1; e = $2; x = $3; n = 1 }
    END { if (n && e - s > 40) last = s " " e " " x; print last }')
[ $# -eq 3 ] || fail "no new archive window opened over the MDI area"
xdotool mousemove $(($3 + 100)) $(($1 + 8)) click --repeat 2 --delay 80 1
wait_window "Inner.zip" 10 >/dev/null || fail "the window opened is not that of Inner.zip"
kill -0 "$pid" 2>/dev/null || fail "the program ended after a drop on its own frame"
echo "the archive dragged onto our frame opened"

[ ! -e "$work/shell.log" ] || fail "an entry was opened: $(cat "$work/shell.log")"
# After all the drags the program still ends cleanly (the sanitizers report at this exit).
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=""
[ $status -eq 0 ] || fail "SIGTERM after the drags ended the program with $status"
echo "drag-out end to end: ok in $(($(date +%s) - started)) s"
