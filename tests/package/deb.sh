#!/bin/sh
# SPDX-License-Identifier: MIT
# The Debian package made by cpack from this build tree, read back with dpkg-deb: its control
# fields, its dependencies (every library the binary needs, by the package that holds it), its
# file list, and the packaged program run from the unpacked tree. apt-get resolves its
# installation against this machine's package lists in simulation only; nothing is installed.
set -eu
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
build=${QBX_BINARY_DIR:?QBX_BINARY_DIR is not set}
for tool in cpack dpkg-deb dpkg-shlibdeps dpkg readelf ldd ldconfig strings apt-get; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps installs it)"
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
deb="$work/out/quillbox-lite_${version}_$arch.deb"
[ -f "$deb" ] || { ls "$work/out" >&2; fail "no package named $(basename "$deb")"; }
field() { dpkg-deb -f "$deb" "$1"; }

# 1. Control fields.
[ "$(field Package)" = quillbox-lite ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
for f in Maintainer Description Section Installed-Size; do
    [ -n "$(field $f)" ] || fail "no $f field"
done
field Description | grep -q ';' && fail "the description is a CMake list: $(field Description)"

# 2. The dependencies are the binary's: each library it needs, or opens on first use, names its
# package.
depends=$(field Depends)
echo "Depends: $depends"
dpkg-deb -x "$deb" "$work/root"
binary="$work/root/usr/bin/quillbox-lite"
[ -x "$binary" ] || fail "no usr/bin/quillbox-lite in the package"
readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' >"$work/needed"
[ -s "$work/needed" ] || fail "the packaged binary needs no libraries"
# The libraries the engine opens on first use are named in the binary by their sonames.
strings -a "$binary" | grep -E '^lib[A-Za-z0-9_+-]+\.so\.[0-9.]+$' | sort -u >"$work/named"
grep -qx 'libcrypto\.so\.[0-9]*' "$work/named" || fail "the binary names no libcrypto to open"
sort -u "$work/needed" "$work/named" >"$work/libraries"
ldd "$binary" >"$work/ldd"
ldconfig -p >"$work/ldconfig"
while read -r lib; do
    path=$(awk -v l="$lib" '$1 == l && $2 == "=>" { print $3; exit }' "$work/ldd")
    [ -n "$path" ] || path=$(awk -v l="$lib" '$1 == l { print $NF; exit }' "$work/ldconfig")
    [ -n "$path" ] && [ "$path" != "not" ] || fail "$lib is not found by the loader"
    pkg=$(dpkg -S "$path" 2>/dev/null | head -n1 | cut -d: -f1)
    [ -n "$pkg" ] || pkg=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null | head -n1 | cut -d: -f1)
    [ -n "$pkg" ] || fail "no package holds $lib ($path)"
    printf '%s\n' "$depends" | tr ',' '\n' | grep -q "^ *$pkg\( \|\$\)" ||
        fail "$lib comes from $pkg, which the package does not depend on"
done <"$work/libraries"
printf '%s\n' "$depends" | grep -q 'libqt6widgets6 (>= ' || fail "no versioned Qt dependency"
printf '%s\n' "$depends" | grep -q 'xdg-utils' || fail "no dependency on xdg-utils"
printf '%s\n' "$depends" | grep -q 'libisal2' || fail "no dependency on ISA-L (the engine's inflate)"

# 3. The files: everything under /usr, owned by root, the program executable, nothing missing.
dpkg-deb -c "$deb" >"$work/list"
awk '$6 !~ /^\.\/usr\// && $6 != "./" { print }' "$work/list" | grep . && fail "files outside /usr"
awk '$2 != "root/root" { print }' "$work/list" | grep . && fail "files not owned by root"
grep -q '^-rwxr-xr-x .* \./usr/bin/quillbox-lite$' "$work/list" || fail "usr/bin/quillbox-lite is not 0755"
for f in usr/share/applications/quillbox-lite.desktop \
    usr/share/icons/hicolor/48x48/apps/quillbox-lite.png \
    usr/share/icons/hicolor/256x256/apps/quillbox-lite.png \
    usr/share/icons/hicolor/scalable/apps/quillbox-lite.svg \
    usr/share/man/man1/quillbox-lite.1 \
    usr/share/quillbox-lite/help/qboxlite/index.html \
    usr/share/quillbox-lite/help/qboxlite/using.html; do
    grep -q " \./$f\$" "$work/list" || fail "the package lacks /$f"
done
grep -q ' \./usr/share/metainfo/.*\.metainfo\.xml$' "$work/list" || fail "no AppStream metadata"
readelf -S "$binary" | grep -q '\.debug_info' && fail "the packaged binary is not stripped"

# 4. The packaged program runs from the unpacked tree.
out=$(env -u DISPLAY "$binary" --version) || fail "the packaged program does not run"
echo "$out" | grep -q '^Quillbox Lite ' || fail "--version printed '$out'"

# 5. apt-get finds every dependency for it (a simulation: nothing is installed).
apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt-get cannot install the package"; }
grep -q '^Inst quillbox-lite ' "$work/apt.log" || { cat "$work/apt.log" >&2; fail "apt-get would not install it"; }
echo "package: ok"
