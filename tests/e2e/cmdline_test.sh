#!/bin/sh
# SPDX-License-Identifier: MIT
# Testing archives from the command line: whole, damaged (a flipped data byte, a wrong CRC, a
# truncated file), encrypted (right and wrong password, typed hidden on a terminal or in the
# Password box) and split archives, each with its printed lines and exit status (0 whole,
# 1 damaged, 2 usage, 3 unreadable); without a display and with one, where the meter shows and
# one "Test Archive" box ends the run. Screenshots of a failure go to $QBX_ARTIFACTS/cmdline_test.
set -eu
. "$(dirname "$0")/support/common.inc"
scratch cmdline_test
terminal="$(dirname "$0")/support/with_terminal.py"
quiet() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"
}
# Runs the quiet test of $2... and checks its status against $1; its output is in $work/out.
expect() {
    want=$1
    shift
    status_of quiet "$program" --test "$@" >"$work/out" 2>"$work/err" </dev/null
    [ "$status" -eq "$want" ] ||
        fail "--test $* ended with $status, not $want: $(cat "$work/out" "$work/err")"
}

src="$work/src"
mkdir -p "$src/docs"
head -c 200000 /dev/urandom >"$src/data.bin"
seq 1 20000 >"$src/docs/list.txt"
printf 'short\n' >"$src/docs/short.txt"
(cd "$src" && zip -qr "$work/whole.zip" data.bin docs && zip -q0r "$work/stored.zip" data.bin docs &&
    zip -q -P 's3cret pass' "$work/enc.zip" data.bin docs/list.txt) || fail "zip failed"

# Whole: one summary line, nothing else.
expect 0 "$work/whole.zip"
grep -qx "$work/whole.zip: No errors found in 3 file(s)" "$work/out" || fail "$(cat "$work/out")"
[ "$(wc -l <"$work/out")" -eq 1 ] || fail "more than the summary: $(cat "$work/out")"

# A flipped data byte of data.bin (stored, so only its CRC can tell).
python3 - "$work/stored.zip" "$work/flipped.zip" <<'PY'
import struct, sys
d = bytearray(open(sys.argv[1], "rb").read())
name = d.find(b"data.bin")
header = name - 30
skip = struct.unpack_from("<HH", d, header + 26)
data = header + 30 + skip[0] + skip[1]
flipped = bytearray(d)
flipped[data + 1000] ^= 0x40
open(sys.argv[2], "wb").write(flipped)
PY
# A wrong CRC for docs/short.txt in both its records: the data is whole, the record is not.
python3 "$(dirname "$0")/support/wrong_crc.py" "$work/stored.zip" docs/short.txt "$work/badcrc.zip"
expect 1 "$work/flipped.zip"
grep -qx "data.bin: Bad CRC" "$work/out" || fail "flipped byte: $(cat "$work/out")"
grep -qx "$work/flipped.zip: Errors found in 1 of 3 file(s)" "$work/out" || fail "$(cat "$work/out")"
expect 1 "$work/badcrc.zip"
grep -qx "docs/short.txt: Bad CRC" "$work/out" || fail "wrong CRC: $(cat "$work/out")"
# A truncated file cannot be read at all.
head -c 150000 "$work/whole.zip" >"$work/truncated.zip"
expect 3 "$work/truncated.zip"
grep -q "truncated.zip: the archive could not be read" "$work/err" || fail "$(cat "$work/err")"
expect 3 "$work/missing.zip"
# Several archives: each has its lines; the worst decides the status.
expect 1 "$work/whole.zip" "$work/flipped.zip"
[ "$(grep -c "No errors found" "$work/out")" -eq 1 ] || fail "$(cat "$work/out")"
expect 3 "$work/flipped.zip" "$work/truncated.zip"
# Usage errors.
set +e
quiet "$program" --test >/dev/null 2>&1
[ $? -eq 2 ] || fail "--test without an archive is not a usage error"
quiet "$program" --test --extract-here "$work/whole.zip" >/dev/null 2>&1
[ $? -eq 2 ] || fail "two tasks are not a usage error"
set -e

# Encrypted, on a terminal: the password is asked there, hidden.
status_of quiet python3 "$terminal" 's3cret pass' "$program" --test "$work/enc.zip" >"$work/out" 2>&1
[ "$status" -eq 0 ] || fail "the right password ended with $status: $(cat "$work/out")"
grep -q "Password for $work/enc.zip:" "$work/out" || fail "no password question: $(cat "$work/out")"
grep -q ECHOED "$work/out" && fail "the password was echoed"
status_of quiet python3 "$terminal" 'wrong' "$program" --test "$work/enc.zip" >"$work/out" 2>&1
[ "$status" -eq 1 ] || fail "the wrong password ended with $status: $(cat "$work/out")"
grep -q "data.bin: Bad or missing password" "$work/out" || fail "$(cat "$work/out")"
# Without a terminal nobody can be asked: the encrypted entries cannot be checked.
expect 1 "$work/enc.zip"
grep -q "File skipped, password protected." "$work/out" || fail "$(cat "$work/out")"

# A split set, named by either end; with a segment gone it cannot be read.
mkdir "$work/split"
(cd "$src" && zip -q -s 64k -r "$work/split/set.zip" data.bin docs) || fail "zip -s failed"
[ -f "$work/split/set.z02" ] || fail "the split set has too few segments"
expect 0 "$work/split/set.zip"
expect 0 "$work/split/set.z01"
mv "$work/split/set.z02" "$work/split/gone"
expect 3 "$work/split/set.zip"
mv "$work/split/gone" "$work/split/set.z02"

# With a display: the meter, then one box; Enter closes it and the status is the run's.
"$program" --test "$work/whole.zip" "$work/flipped.zip" >"$work/out" </dev/null &
pid=$!
box=$(wait_window "^Test Archive$" 60) || fail "no Test Archive box"
shot test-box
focus_window "$box"
xdotool key Return
wait_program
[ "$status" -eq 1 ] || fail "the test with a display ended with $status"
grep -qx "data.bin: Bad CRC" "$work/out" || fail "$(cat "$work/out")"
# The Password box asks when there is no terminal.
"$program" --test "$work/enc.zip" >"$work/out" </dev/null &
pid=$!
ask=$(wait_window "^Password$" 60) || fail "no Password box"
focus_window "$ask"
xdotool type --delay 20 's3cret pass'
xdotool key Return
box=$(wait_window "^Test Archive$" 60) || fail "no Test Archive box after the password"
focus_window "$box"
xdotool key Return
wait_program
[ "$status" -eq 0 ] || fail "the right password in the box ended with $status: $(cat "$work/out")"
echo "command-line test end to end: ok"
