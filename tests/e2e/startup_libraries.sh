#!/bin/sh
# SPDX-License-Identifier: MIT
# A start that reads no entry maps none of the libraries only entries need: the empty frame is
# up with neither libcrypto nor ISA-L nor libbz2 in the process, which still maps Qt's own.
set -eu
. "$(dirname "$0")/support/common.inc"
scratch startup_libraries
"$program" &
pid=$!
wait_window "^Quillbox Lite$" 30 >/dev/null || fail "no empty frame"
maps=$(cat "/proc/$pid/maps") || fail "the program ended"
echo "$maps" | grep -q 'libQt6Widgets\.so' || fail "the maps of the frame's process are unreadable"
for lib in libcrypto libisal libbz2; do
    if echo "$maps" | grep -q "/$lib\.so"; then
        fail "$lib is mapped at the start: $(echo "$maps" | grep "/$lib\.so" | head -n1)"
    fi
done
echo "startup libraries: ok"
