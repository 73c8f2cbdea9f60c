#!/bin/sh
# SPDX-License-Identifier: MIT
# Archive > Test Archive in the running program, with real X input: Alt+A, T opens the test of a
# damaged archive, the UnZip Status meter runs, one "Test Archive" box ends it, nothing is written
# beside the archive, and Enter closes the box. Screenshots go to $QBX_ARTIFACTS/test_archive_menu
# (the box as test-archive-box.png).
set -eu
. "$(dirname "$0")/support/common.inc"
scratch test_archive_menu
# Archive windows open maximized, so the frame's title names the archive.
printf '[Settings]\nWindow=40 30 800 600 0 0 1\n' >"$QUILLBOX_CONFIG_DIR/Quillbox.ini"

mkdir "$work/archives"
python3 - "$work/archives/Damaged.zip" <<'PY'
import sys, zipfile
p = sys.argv[1]
with zipfile.ZipFile(p, "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("readme.txt", "read me\n" * 50)
    z.writestr("docs/", "")
    z.writestr("docs/broken.txt", "this one is damaged\n" * 400)
    z.writestr("docs/fine.txt", "this one is whole\n" * 400)
PY
python3 "$(dirname "$0")/support/wrong_crc.py" "$work/archives/Damaged.zip" docs/broken.txt
before=$(ls -A "$work/archives")

"$program" "$work/archives/Damaged.zip" &
pid=$!
frame=$(wait_window "Damaged.zip" 30) || fail "no frame with Damaged.zip"
xdotool mousemove --window "$frame" 400 300
# The keys go again while no box has come: on a loaded machine the first may reach the frame
# before the reading's meter has gone.
test_keys() {
    focus_window "$frame"
    xdotool key alt+a
    sleep 0.3
    xdotool key t
}
box=$(press_until "^Test Archive$" test_keys) || fail "Alt+A, T showed no Test Archive box"
settled test-archive-box
[ "$(ls -A "$work/archives")" = "$before" ] || fail "the test wrote: $(ls -A "$work/archives")"
focus_window "$box"
xdotool key Return
i=0
while xdotool search --onlyvisible --name "^Test Archive$" >/dev/null 2>&1 && [ $i -lt 100 ]; do
    sleep 0.2
    i=$((i + 1))
done
[ $i -lt 100 ] || fail "Enter did not close the Test Archive box"
kill -0 "$pid" || fail "the program ended"
echo "Test Archive end to end: ok"
