#!/bin/sh
# SPDX-License-Identifier: MIT
# The install tree end to end: `cmake --install` into a scratch prefix puts every file a desktop
# needs where it belongs, each valid for its checker; the installed program answers --version,
# opens an archive on a virtual X display, finds the installed help book and writes a desktop
# entry naming itself. Screenshots go to $QBX_ARTIFACTS/install.
set -eu
. "$(dirname "$0")/support/common.inc"
scratch install
build=${QBX_BINARY_DIR:?QBX_BINARY_DIR is not set}
source=${QBX_SOURCE_DIR:?QBX_SOURCE_DIR is not set}
for tool in desktop-file-validate appstreamcli identify man python3; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps installs it)"
done
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "cmake --install failed"; }
installed="$prefix/bin/quillbox-lite"
share="$prefix/share"

# 1. The files, each where a desktop looks for it and valid for its checker.
[ -x "$installed" ] || fail "no program in bin/"
desktop="$share/applications/quillbox-lite.desktop"
[ -f "$desktop" ] || fail "no desktop entry in share/applications"
desktop-file-validate "$desktop" || fail "the installed desktop entry is not valid"
grep -qx 'Icon=quillbox-lite' "$desktop" || fail "the desktop entry names no icon"
grep -q '^MimeType=application/zip;' "$desktop" || fail "the desktop entry takes no ZIP archives"
for size in 16 22 24 32 48 64 128 256 512; do
    png="$share/icons/hicolor/${size}x$size/apps/quillbox-lite.png"
    [ -f "$png" ] || fail "no $size-pixel icon"
    [ "$(identify -format '%m %wx%h' "$png")" = "PNG ${size}x$size" ] ||
        fail "the $size-pixel icon is $(identify -format '%m %wx%h' "$png")"
done
svg="$share/icons/hicolor/scalable/apps/quillbox-lite.svg"
[ -f "$svg" ] || fail "no scalable icon"
python3 - "$svg" <<'EOF' || fail "the scalable icon is not an SVG drawing"
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == "{http://www.w3.org/2000/svg}svg", root.tag
assert len(root.get("viewBox").split()) == 4
assert len(root.findall("{http://www.w3.org/2000/svg}rect")) >= 3
EOF
metainfo=$(ls "$share"/metainfo/*.metainfo.xml 2>/dev/null | head -n1)
[ -n "$metainfo" ] || fail "no AppStream metadata in share/metainfo"
appstreamcli validate --no-net "$metainfo" || fail "the AppStream metadata is not valid"
python3 - "$metainfo" "$source/packaging/screenshots" <<'EOF' ||
import os, sys, xml.etree.ElementTree as ET
path, shots = sys.argv[1], sys.argv[2]
root = ET.parse(path).getroot()
cid = root.findtext("id")
assert os.path.basename(path) == cid + ".metainfo.xml", (path, cid)
assert root.findtext("launchable[@type='desktop-id']") == "quillbox-lite.desktop"
assert root.findtext("provides/binary") == "quillbox-lite"
images = [i.text for i in root.findall("screenshots/screenshot/image")]
assert images, "no screenshot"
for url in images:
    # Published from the tree, where scripts/make-screenshots keeps them.
    assert url.startswith("https://"), url
    assert os.path.isfile(os.path.join(shots, os.path.basename(url))), url
EOF
    fail "the AppStream metadata does not match the install tree"
manual="$share/man/man1/quillbox-lite.1"
[ -f "$manual" ] || fail "no manual page in share/man/man1"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$manual" 2>&1 >"$work/man.txt")
[ -z "$warnings" ] || fail "the manual page has faults: $warnings"
for option in '[--help]' '[--version]' '[--]' '[ARCHIVE...]'; do
    grep -qF -- "$option" "$work/man.txt" || fail "the manual page's synopsis lacks $option"
done
diff -r "$source/resources/help" "$share/quillbox-lite/help" >/dev/null ||
    fail "the installed help book differs from the source's"

# 2. The installed program answers its options without a display.
version=$(env -u DISPLAY "$installed" --version) || fail "--version of the installed program failed"
[ "$version" = "$("$program" --version)" ] || fail "the installed program says '$version'"
env -u DISPLAY "$installed" --help | grep -q -- '--version' || fail "--help of the installed program"

# 3. Started with an archive, it shows it; F1 shows the installed book. The installed contents
# page is made all black here, so that a shot of the help window tells it from any other copy.
mkdir "$work/data"
# Archive windows open maximized, which puts the archive's name into the frame's title.
printf '[Settings]\nWindow=40 30 800 600 0 0 1\n' >"$QUILLBOX_CONFIG_DIR/Quillbox.ini"
printf 'installed\n' >"$work/data/readme.txt"
(cd "$work/data" && zip -q "$work/Installed.zip" readme.txt)
printf '<html><body bgcolor="#000000"><p>installed</p></body></html>\n' \
    >"$share/quillbox-lite/help/qboxlite/index.html"
env -u QUILLBOX_HELP_DIR "$installed" "$work/Installed.zip" >"$work/run.log" 2>&1 &
pid=$!
frame=$(wait_window "Installed.zip" 60) || { cat "$work/run.log" >&2; fail "no window with the archive"; }
settled archive-window
help=$(open_help "$frame") || fail "F1 opened no help"
settled help
import -window "$help" "$art/help-window.png"
dark=$(convert "$art/help-window.png" -colorspace Gray -threshold 20% -negate -format '%[fx:mean]' info:)
echo "share of dark pixels in the help window: $dark"
python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) > 0.5 else 1)" "$dark" ||
    fail "the help window does not show the installed book"

# 4. The desktop entry written at start-up names the installed program and keeps the icon.
entry="$XDG_DATA_HOME/applications/quillbox-lite.desktop"
[ -f "$entry" ] || fail "no desktop entry written at start-up"
grep -qxF "Exec=\"$installed\" %F" "$entry" || fail "the written entry does not run $installed"
grep -qxF "TryExec=$installed" "$entry" || fail "the written entry does not try $installed"
grep -qx 'Icon=quillbox-lite' "$entry" || fail "the written entry lost the icon"
desktop-file-validate "$entry" || fail "the written entry is not valid"
echo "install tree end to end: ok"
