#!/bin/sh
# SPDX-License-Identifier: MIT
# Extraction end to end with real X input: open an archive made here, select every entry with
# keypad plus, Ctrl+E, Enter in UnZip Options, and every extracted file must equal its entry byte
# for byte, directories restored, nothing else written. Screenshots of a failure go to
# $QBX_ARTIFACTS/extract.
set -eu
. "$(dirname "$0")/support/common.inc"
scratch extract
out="$work/out dir"
# Archive windows open maximized, so the frame's title names the archive.
printf '[Settings]\nWindow=40 30 800 600 0 0 1\n[UnZip]\nAction=1\nRestore=1\nOverwrite=0\n' \
    >"$QUILLBOX_CONFIG_DIR/Quillbox.ini"
printf 'LFtoCRLF=0\n[Directories]\nUnZip Path=%s\n' "$out" >>"$QUILLBOX_CONFIG_DIR/Quillbox.ini"
# A failure leaves a screenshot behind.

# A text at the top, a text and a binary file in a directory below another, an empty file, the
# directories as entries of their own, stored and deflated.
python3 - "$work/Set.zip" <<'EOF'
import random, sys, zipfile
random.seed(11)
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("README.TXT", b"read me first\n", zipfile.ZIP_DEFLATED)
    z.writestr("docs/", b"")
    z.writestr("docs/Guide.txt", b"the guide, line after line\n" * 500, zipfile.ZIP_DEFLATED)
    z.writestr("docs/bin/data.bin", bytes(random.randrange(256) for _ in range(200000)),
               zipfile.ZIP_STORED)
    z.writestr("docs/bin/Empty", b"", zipfile.ZIP_DEFLATED)
EOF

"$program" "$work/Set.zip" &
pid=$!
frame=$(wait_window "Set.zip" 30) || fail "no frame with Set.zip"
# The reading has ended once its meter is gone; then the keyboard is in the list. On a loaded
# machine the meter may come only after a first look, taking the keys: they are sent again while
# no dialog has come (harmless once it has: the dialog starts on its OK button).
xdotool mousemove --window "$frame" 400 300
extract_keys() {
    xdotool key KP_Add
    xdotool key ctrl+e
}
options=$(press_until "^UnZip Options$" extract_keys) || fail "Ctrl+E showed no UnZip Options"
focus_window "$options"
xdotool key Return

# Done when the options and the run's meter are gone and the last file is in place.
i=0
while [ $i -lt 150 ]; do
    if ! xdotool search --onlyvisible --name "^(UnZip Options|UnZip Status)$" >/dev/null 2>&1 &&
        [ -f "$out/docs/bin/Empty" ]; then
        break
    fi
    sleep 0.2
    i=$((i + 1))
done

python3 - "$work/Set.zip" "$out" <<'EOF' || fail "the extracted files differ from the archive"
import os, sys, zipfile
archive, out = sys.argv[1], sys.argv[2]
expected = set()
bad = []
with zipfile.ZipFile(archive) as z:
    for info in z.infolist():
        path = os.path.join(out, info.filename)
        if info.is_dir():
            if not os.path.isdir(path):
                bad.append("no directory " + info.filename)
            continue
        expected.add(info.filename)
        try:
            with open(path, "rb") as f:
                if f.read() != z.read(info):
                    bad.append("differs: " + info.filename)
        except OSError as e:
            bad.append("missing: %s (%s)" % (info.filename, e))
found = set()
for top, dirs, files in os.walk(out):
    for name in files:
        found.add(os.path.relpath(os.path.join(top, name), out))
bad += ["not in the archive: " + n for n in sorted(found - expected)]
for line in bad:
    print(line, file=sys.stderr)
print("%d files compared byte for byte" % len(expected))
sys.exit(1 if bad else 0)
EOF

kill -TERM "$pid"
i=0
while kill -0 "$pid" 2>/dev/null && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); done
kill -0 "$pid" 2>/dev/null && fail "SIGTERM did not end the program"
pid=""
grep -qx "UnZip Path=$out" "$QUILLBOX_CONFIG_DIR/Quillbox.ini" ||
    fail "the UnZip Path was not kept: $(grep '^UnZip Path=' "$QUILLBOX_CONFIG_DIR/Quillbox.ini")"
echo "extraction end to end: ok"
