#!/bin/sh
# SPDX-License-Identifier: MIT
# The program as a screen reader meets it: on a private D-Bus session with its own AT-SPI bus,
# a Python client reads the entry table (headers, every row's cells, the sorted state), the
# status texts, follows the focus of a key press and sorts by pressing a header, and compares
# what it read with the archive made here.
# Screenshots of a failure go to $QBX_ARTIFACTS/a11y.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
# A session bus of our own, so that no desktop's screen reader or settings take part.
if [ -z "${QBX_A11Y_SESSION:-}" ]; then
    QBX_A11Y_SESSION=1 exec dbus-run-session -- sh "$here/a11y.sh" "$@"
fi
. "$here/support/common.inc"
scratch a11y
printf '[Settings]\nWindow=40 30 900 600 0 0 1\n[View]\nSort on=2\n' >"$QUILLBOX_CONFIG_DIR/Quillbox.ini"
# The accessibility bus the client and the program meet on; the registry comes with it.
/usr/libexec/at-spi-bus-launcher --launch-immediately &
bus=$!
end_all() {
    end_scratch
    kill "$bus" 2>/dev/null || true
}
trap end_all EXIT

/usr/bin/python3 - "$work/Read.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    # Stored out of name order, so that the name order the list shows is its own.
    z.writestr(zipfile.ZipInfo("docs/sub/gamma.txt", (2010, 1, 2, 3, 4, 0)), b"c" * 64)
    z.writestr(zipfile.ZipInfo("alpha.txt", (2021, 3, 4, 5, 6, 0)), b"a" * 300)
    z.writestr(zipfile.ZipInfo("docs/beta.bin", (1999, 12, 31, 23, 58, 0)), b"b" * 5000,
               zipfile.ZIP_DEFLATED)
PY

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" "$work/Read.zip" &
pid=$!
frame=$(wait_window "Read.zip" 30) || fail "no frame with Read.zip"
wait_reading
xdotool windowfocus --sync "$frame" 2>/dev/null || true
/usr/bin/python3 "$here/support/a11y_read.py" "$pid" "$work/Read.zip" || fail "the screen reader's view differs"
echo "a11y end to end: ok"
