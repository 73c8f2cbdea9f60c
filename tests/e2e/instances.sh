#!/bin/sh
# SPDX-License-Identifier: MIT
# Instances end to end on a virtual X display, the archive windows read through the AT-SPI bus:
# two starts 0 to 10 ms apart, many times, open both archives in one program every time; a
# newcomer beside a stopped instance says so and opens its archive in a frame of its own; a
# command line of several names, one of them not UTF-8, opens every one in order.
# Screenshots go to $QBX_ARTIFACTS/instances.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
# A session bus of our own, so that no desktop's screen reader or settings take part.
if [ -z "${QBX_INSTANCES_SESSION:-}" ]; then
    QBX_INSTANCES_SESSION=1 exec dbus-run-session -- sh "$here/instances.sh" "$@"
fi
. "$here/support/common.inc"
scratch instances
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
/usr/libexec/at-spi-bus-launcher --launch-immediately &
bus=$!
pids=""
end_all() {
    for p in $pids; do kill -CONT "$p" 2>/dev/null || true; kill "$p" 2>/dev/null || true; done
    for p in $pids; do wait "$p" 2>/dev/null || true; done
    end_scratch
    kill "$bus" 2>/dev/null || true
}
trap end_all EXIT
windows() { /usr/bin/python3 "$here/support/archive_windows.py" "$@"; }
bound() { grep -q "@QuillboxClass$(id -u)/$DISPLAY\$" /proc/net/unix; }
# Waits (at most 30 s) until process $1 has ended; its status goes to $ended.
wait_end() {
    w=0
    while kill -0 "$1" 2>/dev/null && [ $w -lt 300 ]; do sleep 0.1; w=$((w + 1)); done
    kill -0 "$1" 2>/dev/null && return 1
    ended=0
    wait "$1" || ended=$?
}
rounds=${QBX_INSTANCE_ROUNDS:-40}
/usr/bin/python3 - "$work" "$rounds" <<'PY'
import sys, zipfile
work, rounds = sys.argv[1], int(sys.argv[2])
names = [f"A{i}.zip" for i in range(rounds)] + [f"B{i}.zip" for i in range(rounds)]
names += ["Stopped.zip", "Newcomer.zip", "First.zip", "Second.zip", "plain.zip"]
for n in names:
    with zipfile.ZipFile(f"{work}/{n}", "w") as z:
        z.writestr("entry.txt", n.encode())
PY

# 1. Two starts 0 to 10 ms apart: one program ends up with both archives, every time.
i=0
while [ $i -lt "$rounds" ]; do
    "$program" "$work/A$i.zip" &
    a=$!
    sleep "0.00$((i % 10))"
    "$program" "$work/B$i.zip" &
    b=$!
    pids="$a $b"
    # One of them hands over and ends with 0; the other runs with both windows.
    j=0
    while kill -0 $a 2>/dev/null && kill -0 $b 2>/dev/null && [ $j -lt 300 ]; do
        sleep 0.1
        j=$((j + 1))
    done
    if kill -0 $a 2>/dev/null; then running=$a; gone=$b; else running=$b; gone=$a; fi
    wait_end $gone || fail "round $i: neither start ended"
    [ "$ended" -eq 0 ] || fail "round $i: the start that handed over ended with $ended"
    kill -0 $running 2>/dev/null || fail "round $i: no program kept running"
    if ! got=$(windows $running 30 "$work/A$i.zip" "$work/B$i.zip"); then
        shot "round-$i"
        fail "round $i: not both archives open; windows: $(echo $got)"
    fi
    kill $running
    wait_end $running || fail "round $i: the running program did not end"
    pids=""
    i=$((i + 1))
done
echo "both archives opened in $rounds rounds of two starts 0-10 ms apart"

# 2. Beside a stopped instance the newcomer does not end silently: its question shows, and yes
# opens the archive in a frame of its own. Off the accessibility bus (a stopped program on it
# holds up every other one there): archive windows open maximized, so a frame's title names
# its active one.
printf '[Settings]\nWindow=40 30 700 500 0 0 1\n' >"$QUILLBOX_CONFIG_DIR/Quillbox.ini"
unset QT_LINUX_ACCESSIBILITY_ALWAYS_ON
"$program" "$work/Stopped.zip" &
stopped=$!
pids="$stopped"
wait_window "Stopped.zip" 30 >/dev/null || fail "the first instance did not open its archive"
wait_reading
kill -STOP $stopped
"$program" "$work/Newcomer.zip" &
newcomer=$!
pids="$stopped $newcomer"
box=""
i=0
while [ -z "$box" ] && [ $i -lt 300 ]; do
    kill -0 $newcomer 2>/dev/null || { wait $newcomer || true; fail "the newcomer ended without a word"; }
    box=$(xdotool search --all --onlyvisible --pid $newcomer --name "^Quillbox Lite\$" 2>/dev/null | head -n1 || true)
    sleep 0.1
    i=$((i + 1))
done
[ -n "$box" ] || fail "the newcomer showed nothing beside the stopped instance"
settled stopped-instance
# Yes is the default button.
i=0
while [ -z "$(xdotool search --all --onlyvisible --pid $newcomer --name "Newcomer.zip" 2>/dev/null)" ] &&
    [ $i -lt 20 ]; do
    xdotool mousemove --window "$box" 20 20
    xdotool windowfocus "$box" 2>/dev/null || true
    xdotool key Return
    sleep 0.5
    i=$((i + 1))
done
wait_window "Newcomer.zip" 30 >/dev/null || {
    shot after-yes
    fail "yes did not open the archive ($i presses; $(xdotool search --all --onlyvisible --pid $newcomer | while read w; do xdotool getwindowname $w; done))"
}
kill -CONT $stopped
kill $stopped $newcomer
wait_end $stopped || fail "the stopped instance did not end"
wait_end $newcomer || fail "the newcomer did not end"
pids=""
rm -f "$QUILLBOX_CONFIG_DIR/Quillbox.ini"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
echo "a stopped instance: the newcomer asked and opened its archive itself"

# 3. Every name on the command line opens, in order; a name that is not UTF-8 opens too and
# shows a replacement character; one too long for any file is said so first.
odd=$(printf '%s/caf\351.zip' "$work")
mv "$work/plain.zip" "$odd"
long=$(printf "$work/%05000d.zip" 0)
"$program" "$work/First.zip" "$long" "$odd" "$work/Second.zip" &
pid=$!
pids="$pid"
box=$(wait_window "^Quillbox Lite\$" 30) || fail "no word about the name too long"
i=0
while xdotool search --onlyvisible --pid $pid 2>/dev/null | grep -qx "$box" && [ $i -lt 20 ]; do
    xdotool mousemove --window "$box" 20 20
    xdotool windowfocus "$box" 2>/dev/null || true
    xdotool key Return
    sleep 0.5
    i=$((i + 1))
done
shown=$(printf '%s/caf\357\277\275.zip' "$work")
got=$(windows $pid 30 "$work/First.zip" "$shown" "$work/Second.zip") ||
    fail "not every name opened: $(echo $got)"
wait_reading
[ "$(windows $pid 5 | tr '\n' '|')" = "$work/First.zip|$shown|$work/Second.zip|" ] ||
    fail "not in order, or a reading failed: $(windows $pid 1 | tr '\n' '|')"
settled command-line
echo "instances end to end: ok"
