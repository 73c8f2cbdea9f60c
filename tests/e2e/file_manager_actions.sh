#!/bin/sh
# SPDX-License-Identifier: MIT
# The file managers' actions on archives, end to end: `cmake --install` into a scratch prefix puts
# KDE's service menu, Nemo's actions and the FileManager-Actions entries where those file
# managers look, each passing its checker; "Open With" and every menu take the types stored as
# ZIP archives; and each Exec line, run as its file manager runs it with %F standing for two
# archives, starts the installed program with the right arguments and does the job: Extract Here
# makes a folder beside each archive, Test Archive exits with the archives' state, Extract To...
# shows the directory chooser, whose Cancel writes nothing and whose OK extracts there.
# Screenshots go to $QBX_ARTIFACTS/file_manager_actions.
set -eu
. "$(dirname "$0")/support/common.inc"
scratch file_manager_actions
build=${QBX_BINARY_DIR:?QBX_BINARY_DIR is not set}
helper="$(cd "$(dirname "$0")" && pwd)/support/file_manager.py"
for tool in desktop-file-validate update-desktop-database caja-actions-run caja-actions-print \
    xdotool zip; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps installs it)"
done
# Debian's own Python, which has GLib's bindings (python3-gi): GLib finds the types as the file
# managers do.
py=/usr/bin/python3
[ -x "$py" ] || fail "/usr/bin/python3 is missing (scripts/install-deps installs it)"
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "cmake --install failed"; }
installed="$prefix/bin/quillbox-lite"
share="$prefix/share"
kio="$share/kio/servicemenus/quillbox-lite.desktop"
nemo="$share/nemo/actions"
fma="$share/file-manager/actions"

# 1. Every file where its file manager looks, each valid. desktop-file-validate knows KDE's type
# Service but holds MimeType and Actions to applications; every other rule of it still binds.
[ -f "$kio" ] || fail "no service menu in share/kio/servicemenus"
[ -x "$kio" ] || fail "the service menu is not executable, which KDE wants outside /usr"
for action in extract-here extract-to test; do
    [ -f "$nemo/quillbox-lite-$action.nemo_action" ] || fail "no Nemo action $action"
    [ -f "$fma/quillbox-lite-$action.desktop" ] || fail "no FileManager-Actions entry $action"
done
desktop-file-validate "$kio" >"$work/validate.log" 2>&1 || true
grep -v -e 'key "MimeType" is present in group "Desktop Entry", but the type is "Service"' \
    -e 'key "Actions" is present in group "Desktop Entry", but the type is "Service"' \
    "$work/validate.log" >"$work/validate.rest" || true
[ ! -s "$work/validate.rest" ] || { cat "$work/validate.rest" >&2; fail "the service menu is not valid"; }
desktop-file-validate "$share/applications/quillbox-lite.desktop" || fail "the desktop entry is not valid"
"$py" "$helper" check "$share" || fail "the actions are not what the file managers read"
# Caja's reader of the FileManager-Actions format finds each entry and reads its command back.
export XDG_DATA_DIRS="$share:/usr/share"
for action in extract-here:--extract-here extract-to:--extract-ask test:--test; do
    id=quillbox-lite-${action%%:*}
    caja-actions-print --id="$id" >"$work/print.txt" 2>&1 || { cat "$work/print.txt" >&2; fail "caja-actions cannot read $id"; }
    grep -qxF "Exec=quillbox-lite ${action#*:} %F" "$work/print.txt" ||
        { cat "$work/print.txt" >&2; fail "caja-actions reads another command for $id"; }
done

# 2. The types: what GLib makes of each kind of file, the desktop entry offers the program for,
# and every menu shows for. A wheel has no type of its own: its content makes it a ZIP archive.
mkdir "$work/kinds"
"$py" - "$work/kinds" <<'EOF'
import os, sys, zipfile
kinds = {
    "plain.zip": [("readme.txt", "text")],
    "library.jar": [("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n")],
    "tool-1.0-py3-none-any.whl": [("tool/__init__.py", ""), ("tool-1.0.dist-info/WHEEL", "")],
    "book.epub": [("mimetype", "application/epub+zip"), ("META-INF/container.xml", "<c/>")],
    "letter.odt": [("mimetype", "application/vnd.oasis.opendocument.text"), ("content.xml", "<d/>")],
    "letter.docx": [("[Content_Types].xml", "<Types/>"), ("word/document.xml", "<w/>")],
    "sums.xlsx": [("[Content_Types].xml", "<Types/>"), ("xl/workbook.xml", "<w/>")],
    "app.apk": [("AndroidManifest.xml", "<m/>"), ("classes.dex", "dex")],
    "addon.xpi": [("manifest.json", "{}")],
}
for name, entries in kinds.items():
    with zipfile.ZipFile(os.path.join(sys.argv[1], name), "w") as z:
        for entry, text in entries:
            z.writestr(entry, text, zipfile.ZIP_STORED if entry == "mimetype" else zipfile.ZIP_DEFLATED)
EOF
update-desktop-database "$share/applications"
mkdir "$work/empty"
XDG_DATA_HOME="$work/empty" PATH="$prefix/bin:$PATH" "$py" "$helper" types "$share" "$work/kinds"/* ||
    fail "a type stored as a ZIP archive is not offered"

# 3. The Exec lines, run as each file manager runs them. A stand-in first on PATH records the
# arguments it is given, runs the installed program with them and records its status and output.
mkdir "$work/shim" "$work/log" "$work/elsewhere"
cat >"$work/shim/quillbox-lite" <<EOF
#!/bin/sh
log=\${QBX_FM_LOG:?}
printf '%s\n' "\$@" >"\$log.args"
"$installed" "\$@" >"\$log.out" 2>&1 &
echo \$! >"\$log.pid"
wait \$!
echo \$? >"\$log.tmp" && mv "\$log.tmp" "\$log.status"
EOF
chmod +x "$work/shim/quillbox-lite"
# A run cut short by a failure leaves no program behind.
end_runs() {
    for started in "$work"/log/*.pid; do
        [ -f "$started" ] && kill "$(cat "$started")" 2>/dev/null || true
    done
    end_scratch
}
trap end_runs EXIT
export PATH="$work/shim:$prefix/bin:$PATH"
uri() { "$py" -c 'import pathlib, sys; print(pathlib.Path(sys.argv[1]).as_uri())' "$1"; }
# launch KIND ACTION ARCHIVE...: picks the action in KIND's file and starts it, from a directory
# of its own as a file manager would be; sets log to where the stand-in writes. Extract Here and
# Test Archive run with no display, where the program prints and shows no window.
runs=0
launch() {
    kind=$1 action=$2
    shift 2
    runs=$((runs + 1))
    log="$work/log/$runs-$kind-$action"
    export QBX_FM_LOG="$log"
    quiet="env -u DISPLAY"
    [ "$action" != extract-to ] || quiet=""
    case $kind in
    kio)
        case $action in extract-here) id=extractHere ;; extract-to) id=extractTo ;; *) id=testArchive ;; esac
        (cd "$work/elsewhere" && $quiet "$py" "$helper" run kio "$kio" "$id" "$@") ;;
    nemo)
        (cd "$work/elsewhere" &&
            $quiet "$py" "$helper" run nemo "$nemo/quillbox-lite-$action.nemo_action" - "$@") ;;
    fma)
        # Caja's own runner of these entries: it matches the files' types against the profile,
        # expands %F and starts the command.
        set -- $(for f in "$@"; do printf -- '--target=%s\n' "$(uri "$f")"; done)
        (cd "$work/elsewhere" && $quiet caja-actions-run --id="quillbox-lite-$action" "$@" >"$log.fm" 2>&1) ||
            { cat "$log.fm" >&2; fail "caja-actions-run failed"; }
        ! grep -q 'No valid profile' "$log.fm" || { cat "$log.fm" >&2; fail "Caja does not offer $action here"; } ;;
    esac
}
# Waits (at most 60 seconds) for the directory chooser of the program started by the last launch
# and presses key $1 in it, again while it stays. xdotool may report the key's release as failed
# when the press has already closed the window, so the window's going is what counts.
in_chooser() {
    deadline=$(($(date +%s) + 60))
    while [ "$(date +%s)" -lt $deadline ]; do
        id=""
        [ ! -f "$log.pid" ] ||
            id=$(xdotool search --all --onlyvisible --pid "$(cat "$log.pid")" --name "^UnZip Path$" \
                2>/dev/null | head -n1 || true)
        if [ -n "$id" ]; then
            focus_window "$id"
            xdotool key --window "$id" "$1" 2>/dev/null || true
            j=0
            while xdotool getwindowname "$id" >/dev/null 2>&1 && [ $j -lt 10 ]; do
                sleep 0.2
                j=$((j + 1))
            done
            xdotool getwindowname "$id" >/dev/null 2>&1 || return 0
        fi
        sleep 0.2
    done
    fail "$kind $action showed no directory chooser, or it did not take $1"
}
# Waits (at most $1 seconds) for the program started by the last launch to end; prints its status.
finished() {
    i=0
    while [ ! -f "$log.status" ]; do
        if [ $i -ge $(($1 * 5)) ]; then
            cat "$log.fm" "$log.out" >&2 2>/dev/null || true
            fail "$kind $action did not end (or never started)"
        fi
        sleep 0.2
        i=$((i + 1))
    done
    cat "$log.status"
}
# The program got exactly OPTION and the archives, each an argument of its own.
given() {
    expected="$work/expected"
    printf '%s\n' "$@" >"$expected"
    i=0
    while [ ! -f "$log.args" ] && [ $i -lt 300 ]; do sleep 0.2; i=$((i + 1)); done
    cmp -s "$expected" "$log.args" ||
        { diff "$expected" "$log.args" >&2 || true; fail "$kind $action passed other arguments"; }
}

# Two archives in a folder whose name and archive names need quoting: one holds a single
# top-level folder (which is made beside it), the other loose files (a folder named after it).
make_archives() {
    rm -rf "$work/Down loads"
    dir="$work/Down loads"
    mkdir -p "$dir" "$work/src/top/sub" "$work/src/loose"
    printf 'first\n' >"$work/src/top/a.txt"
    printf 'deep\n' >"$work/src/top/sub/b.txt"
    printf 'x\n' >"$work/src/loose/x.txt"
    printf 'y\n' >"$work/src/loose/y.txt"
    one="$dir/it's one.zip"
    two="$dir/two \$HOME.zip"
    (cd "$work/src" && zip -qr "$one" top)
    (cd "$work/src/loose" && zip -q "$two" x.txt y.txt)
}
# A copy of the second archive with one data byte of x.txt flipped: its CRC no longer matches.
damaged() {
    "$py" - "$two" "$dir/damaged.zip" <<'EOF'
import sys, zipfile
data = bytearray(open(sys.argv[1], "rb").read())
with zipfile.ZipFile(sys.argv[1]) as z:
    info = z.getinfo("x.txt")
# The data starts after the local header, whose name and extra field lengths are its own.
at = info.header_offset
start = at + 30 + int.from_bytes(data[at + 26:at + 28], "little") + \
    int.from_bytes(data[at + 28:at + 30], "little")
data[start] ^= 0x01
open(sys.argv[2], "wb").write(bytes(data))
EOF
}

for kind in kio nemo fma; do
    make_archives
    # Extract Here, with no display: quiet, a folder beside each archive.
    launch "$kind" extract-here "$one" "$two"
    status=$(finished 120)
    given --extract-here "$one" "$two"
    [ "$status" -eq 0 ] || { cat "$log.out" >&2; fail "$kind extract-here exited $status"; }
    [ "$(cat "$dir/top/a.txt" 2>/dev/null)" = first ] && [ -f "$dir/top/sub/b.txt" ] ||
        { ls -R "$dir" >&2; fail "$kind extract-here made no top beside the archive"; }
    [ "$(cat "$dir/two \$HOME/x.txt" 2>/dev/null)" = x ] ||
        { ls -R "$dir" >&2; fail "$kind extract-here made no folder named after the archive"; }
    [ -z "$(ls -A "$work/elsewhere")" ] || fail "$kind extract-here wrote where it was started"

    # Test Archive: whole archives, then one with a damaged entry.
    launch "$kind" test "$one" "$two"
    status=$(finished 120)
    given --test "$one" "$two"
    [ "$status" -eq 0 ] || { cat "$log.out" >&2; fail "$kind test of whole archives exited $status"; }
    grep -qF "$one" "$log.out" && grep -qF "$two" "$log.out" ||
        { cat "$log.out" >&2; fail "$kind test did not report on each archive"; }
    damaged
    launch "$kind" test "$one" "$dir/damaged.zip"
    status=$(finished 120)
    given --test "$one" "$dir/damaged.zip"
    [ "$status" -eq 1 ] || { cat "$log.out" >&2; fail "$kind test of a damaged archive exited $status"; }
    grep -q 'x\.txt' "$log.out" || { cat "$log.out" >&2; fail "$kind test did not name the damaged entry"; }

    # Extract To..., on the display: the directory chooser ("UnZip Path") shows; Escape cancels
    # it, nothing is written.
    rm -rf "$dir/top" "$dir/two \$HOME" "$dir/damaged.zip"
    before=$(ls -A "$dir")
    launch "$kind" extract-to "$one" "$two"
    given --extract-ask "$one" "$two"
    wait_window "^UnZip Path$" 60 >/dev/null || fail "$kind extract-to showed no chooser"
    settled "chooser-$kind"
    in_chooser Escape
    finished 60 >/dev/null
    [ "$(ls -A "$dir")" = "$before" ] || { ls -A "$dir" >&2; fail "$kind extract-to wrote after Cancel"; }
    # Again, and OK takes the directory it opens at, the archives' own: both extract into it as
    # they stand, with no folder of their own.
    launch "$kind" extract-to "$one" "$two"
    given --extract-ask "$one" "$two"
    in_chooser Return
    status=$(finished 120)
    [ "$status" -eq 0 ] || { cat "$log.out" >&2; fail "$kind extract-to exited $status"; }
    [ "$(cat "$dir/top/a.txt" 2>/dev/null)" = first ] && [ "$(cat "$dir/x.txt" 2>/dev/null)" = x ] ||
        { ls -R "$dir" >&2; fail "$kind extract-to did not extract into the chosen directory"; }
    echo "$kind: ok"
done
echo "file manager actions end to end: ok"
