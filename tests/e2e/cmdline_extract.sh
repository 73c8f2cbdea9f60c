#!/bin/sh
# SPDX-License-Identifier: MIT
# Extracting from the command line, the way the file manager's actions run it, with a display
# (the UnZip Status meter as a window of its own) and without one (quiet, printing): the smart
# folder of a one-folder, a loose-files and a single-file archive, a name that clashes twice, two
# archives in one run under one meter, --extract-to with and without --smart, and Cancel in the
# meter leaving no partial file behind. Screenshots of a failure go to $QBX_ARTIFACTS/cmdline.
set -eu
. "$(dirname "$0")/support/common.inc"
scratch cmdline_extract
printf '[UnZip]\nAction=1\nRestore=1\nOverwrite=1\nLFtoCRLF=0\n' >"$QUILLBOX_CONFIG_DIR/Quillbox.ini"
quiet() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"
}

src="$work/src"
mkdir -p "$src/proj/sub"
printf 'alpha\n' >"$src/proj/a.txt"
printf 'beta\n' >"$src/proj/sub/b.txt"
printf 'one\n' >"$src/l1.txt"
printf 'two\n' >"$src/l2.txt"
printf 'just me\n' >"$src/notes.txt"
(cd "$src" && zip -qr "$work/onefolder.zip" proj && zip -q "$work/loose.zip" l1.txt l2.txt &&
    zip -q "$work/single.zip" notes.txt) || fail "zip could not make the archives"

# Compares the tree below $1 with the listed relative paths ($2...), files' contents included.
same_tree() {
    dir=$1
    shift
    got=$(cd "$dir" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ')
    want=$(printf '%s\n' "$@" | LC_ALL=C sort | tr '\n' ' ')
    [ "$got" = "$want" ] || fail "$dir holds '$got', not '$want'"
}
# No stage and no temporary name is left in $1.
no_leftovers() {
    left=$(find "$1" -maxdepth 2 \( -name '.quillbox-*' -o -name '.qbx-*.part' \) | head -n1)
    [ -z "$left" ] || fail "left behind: $left"
}

# --- Without a display: quiet, printing, exit status 0 ---
here="$work/quiet"
mkdir "$here"
cp "$work/onefolder.zip" "$work/loose.zip" "$work/single.zip" "$here/"
out=$(cd "$here" && quiet "$program" --extract-here onefolder.zip loose.zip single.zip) ||
    fail "quiet Extract Here ended with $?"
echo "$out" | grep -qx "$here/onefolder.zip: extracted to $here/proj" || fail "printed: $out"
same_tree "$here/proj" a.txt sub sub/b.txt
same_tree "$here/loose" l1.txt l2.txt
[ "$(cat "$here/notes.txt")" = "just me" ] || fail "the single file is not beside its archive"
[ "$(cat "$here/proj/sub/b.txt")" = "beta" ] || fail "b.txt differs"
# The same name twice more: never written into, "NAME (2)" and "NAME (3)" instead.
quiet "$program" --extract-here "$here/onefolder.zip" "$here/single.zip" >/dev/null ||
    fail "the second run ended with $?"
quiet "$program" --extract-here "$here/onefolder.zip" "$here/single.zip" >/dev/null ||
    fail "the third run ended with $?"
same_tree "$here/proj" a.txt sub sub/b.txt
same_tree "$here/proj (2)" a.txt sub sub/b.txt
same_tree "$here/proj (3)" a.txt sub sub/b.txt
[ -f "$here/notes (2).txt" ] && [ -f "$here/notes (3).txt" ] || fail "no numbered single files"
no_leftovers "$here"
# --extract-to: straight into the directory, made with its parents; --smart: as beside.
quiet "$program" --extract-to "$work/to/new dir" "$here/onefolder.zip" >/dev/null ||
    fail "--extract-to ended with $?"
same_tree "$work/to/new dir" proj proj/a.txt proj/sub proj/sub/b.txt
quiet "$program" --extract-to "$work/to/new dir" --smart "$here/loose.zip" >/dev/null ||
    fail "--extract-to --smart ended with $?"
[ -f "$work/to/new dir/loose/l1.txt" ] || fail "--smart did not make the loose folder"
# A name that is not UTF-8 keeps its bytes in the folder named after it.
latin=$(printf 'caf\351')
mkdir "$work/bytes"
cp "$work/loose.zip" "$work/bytes/$latin.zip"
quiet "$program" --extract-here "$work/bytes/$latin.zip" >/dev/null || fail "a byte name ended with $?"
[ -f "$work/bytes/$latin/l2.txt" ] || fail "no folder named with the archive's own bytes"
# Overwrite off: an existing file is a question nobody can answer here, so it stays as it was.
printf '[UnZip]\nAction=1\nRestore=1\nOverwrite=0\nLFtoCRLF=0\n' >"$QUILLBOX_CONFIG_DIR/Quillbox.ini"
mkdir "$work/kept"
printf 'mine\n' >"$work/kept/l1.txt"
status_of quiet "$program" --extract-to "$work/kept" "$here/loose.zip" >/dev/null 2>"$work/kept.err"
[ "$status" -eq 1 ] || fail "a file left as it was ended with $status, not 1"
[ "$(cat "$work/kept/l1.txt")" = "mine" ] || fail "an existing file was replaced unasked"
[ "$(cat "$work/kept/l2.txt")" = "two" ] || fail "the other file was not extracted"
grep -q "left as it is" "$work/kept.err" || fail "the answer was not said: $(cat "$work/kept.err")"
printf '[UnZip]\nAction=1\nRestore=1\nOverwrite=1\nLFtoCRLF=0\n' >"$QUILLBOX_CONFIG_DIR/Quillbox.ini"
# --extract-ask cannot ask without a display.
status_of quiet "$program" --extract-ask "$here/loose.zip" 2>/dev/null
[ "$status" -eq 2 ] || fail "--extract-ask without a display ended with $status, not 2"

# --- With a display: one meter for two archives, a window of its own ---
shown="$work/shown"
mkdir "$shown"
cp "$work/onefolder.zip" "$work/loose.zip" "$shown/"
"$program" --extract-here "$shown/onefolder.zip" "$shown/loose.zip" >"$work/shown.out" &
pid=$!
most=0
while kill -0 "$pid" 2>/dev/null; do
    n=$(xdotool search --onlyvisible --name "^UnZip Status$" 2>/dev/null | wc -l)
    [ "$n" -gt "$most" ] && most=$n
    sleep 0.05
done
wait "$pid" || fail "Extract Here with a display ended with $?"
pid=""
[ "$most" -le 1 ] || fail "$most meters showed for one run"
same_tree "$shown/proj" a.txt sub sub/b.txt
same_tree "$shown/loose" l1.txt l2.txt
# No frame was made: nothing but the meter ever named the program's windows.
xdotool search --name "^Quillbox Lite$" >/dev/null 2>&1 && fail "a frame was made"

# --extract-ask: the directory chooser opens in the archive's folder; OK extracts there, Cancel
# extracts nothing.
mkdir "$work/ask"
cp "$work/loose.zip" "$work/ask/"
"$program" --extract-ask "$work/ask/loose.zip" >/dev/null &
pid=$!
chooser=$(wait_window "^UnZip Path$" 30) || fail "--extract-ask showed no chooser"
focus_window "$chooser"
xdotool key Escape
wait_program
[ "$status" -eq 1 ] || fail "Cancel in the chooser ended with $status, not 1"
same_tree "$work/ask" loose.zip
"$program" --extract-ask "$work/ask/loose.zip" >/dev/null &
pid=$!
chooser=$(wait_window "^UnZip Path$" 30) || fail "--extract-ask showed no chooser again"
focus_window "$chooser"
xdotool key Return
wait "$pid" || fail "OK in the chooser ended with $?"
pid=""
same_tree "$work/ask" loose.zip l1.txt l2.txt

# --- Cancel in the meter: the run ends and no partial file is left ---
cancel="$work/cancel"
mkdir "$cancel"
head -c 60000000 /dev/urandom | base64 >"$src/big.txt"
(cd "$src" && 7z a -tzip -mm=BZip2 -mx=1 "$cancel/big.zip" big.txt >/dev/null) ||
    fail "7z could not make the large archive"
rm -f "$src/big.txt"
"$program" --extract-here "$cancel/big.zip" >/dev/null &
pid=$!
wait_window "^UnZip Status$" 30 >/dev/null || fail "no meter for the large archive"
# Escape goes to the meter shown now, again until the run ends: the window first found may be
# gone by the time the key is sent, and a key sent before the run starts is not seen.
i=0
while kill -0 "$pid" 2>/dev/null && [ $i -lt 300 ]; do
    meter=$(xdotool search --onlyvisible --name "^UnZip Status$" 2>/dev/null | head -n 1)
    [ -n "$meter" ] && xdotool key --window "$meter" Escape 2>/dev/null || true
    sleep 0.2
    i=$((i + 1))
done
wait_program
[ "$status" -eq 1 ] || fail "the cancelled run ended with $status, not 1"
same_tree "$cancel" big.zip
quiet "$program" --extract-here "$cancel/big.zip" >/dev/null & pid=$!
# A signal is the quiet run's Cancel.
sleep 0.3
kill -INT "$pid" 2>/dev/null || true
wait_program
if [ "$status" -eq 1 ]; then
    same_tree "$cancel" big.zip
else
    # The run was faster than the signal: then it is whole.
    [ "$status" -eq 0 ] || fail "the interrupted quiet run ended with $status"
    [ "$(wc -c <"$cancel/big.txt")" -gt 60000000 ] || fail "big.txt is not whole"
fi
echo "command-line extraction end to end: ok"
