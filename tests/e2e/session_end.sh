#!/bin/sh
# SPDX-License-Identifier: MIT
# The end of a session on a virtual X display, with dialogs and menus opened by real X input:
# SIGTERM over the About box, SIGHUP over the system menu's popup, SIGINT over the Open
# dialog. Each time the program ends with status 0 within seconds, its settings saved.
set -eu
. "$(dirname "$0")/support/common.inc"
program=${QBX_PROGRAM:?QBX_PROGRAM is not set}
work=$(mktemp -d)
pid=""
cleanup() {
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# The number of visible windows of the program (popups included).
windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }

# Starts the program on a fresh settings directory named $1; sets pid and frame.
start() {
    export QUILLBOX_CONFIG_DIR="$work/$1"
    mkdir -p "$QUILLBOX_CONFIG_DIR"
    "$program" >"$work/$1.log" 2>&1 &
    pid=$!
    frame=$(wait_window "^Quillbox Lite$" 60) || fail "$1: no frame"
    xdotool windowfocus --sync "$frame" 2>/dev/null || true
}

# Presses the key(s) $1 until a window titled $2 shows (at most 10 tries): the first press may
# come before the frame has the keyboard.
open_with() {
    i=0
    while [ $i -lt 10 ]; do
        xdotool key $1
        wait_window "$2" 3 >/dev/null && return 0
        i=$((i + 1))
    done
    fail "$1 opened no $2"
}

# Sends signal $1, then checks the program ended with 0 (within 30 seconds: only a hang takes
# that long, even on a loaded machine) and saved.
end_with() {
    kill -"$1" "$pid"
    i=0
    while kill -0 "$pid" 2>/dev/null && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); done
    kill -0 "$pid" 2>/dev/null && fail "SIG$1 did not end the program"
    status=0
    wait "$pid" || status=$?
    pid=""
    [ $status -eq 0 ] || fail "SIG$1 ended the program with $status"
    grep -q '^Window=' "$QUILLBOX_CONFIG_DIR/Quillbox.ini" &&
        grep -q '^ToolBar=1' "$QUILLBOX_CONFIG_DIR/Quillbox.ini" ||
        fail "SIG$1: no settings saved"
}

# 1. The About box from the Help menu's keys.
start about
open_with "alt+h a" "About Quillbox Lite"
end_with TERM

# 2. The system menu's popup from a right click on the toolbar.
start popup
before=$(windows)
i=0
while [ "$(windows)" -le "$before" ] && [ $i -lt 10 ]; do
    xdotool mousemove --window "$frame" 200 35 click 3
    # Clicked again only when no popup came within 3 seconds: a click on one would choose an item.
    j=0
    while [ "$(windows)" -le "$before" ] && [ $j -lt 30 ]; do sleep 0.1; j=$((j + 1)); done
    i=$((i + 1))
done
[ "$(windows)" -gt "$before" ] || fail "no popup from the toolbar's context menu"
end_with HUP

# 3. The Open dialog from its accelerator.
start open
open_with "ctrl+o" "Open"
end_with INT
echo "session end end to end: ok"
