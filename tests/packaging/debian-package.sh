#!/usr/bin/env bash
# Builds the Debian package from an already built tree, unpacks it into a
# scratch root and checks its fields, its files, that the spring bank is in
# it once (and the programs small without it), its sizes and that the
# programs in it run; then lintian must find no error.
#   debian-package.sh BUILD_DIR VERSION
set -uo pipefail

build="$(realpath "$1")"
version="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
status=0

fail() {
    echo "FAIL: $*"
    status=1
}

if ! cpack -G DEB -B "$scratch/out" --config "$build/CPackConfig.cmake" > "$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log"
    fail "cpack failed"
    exit 1
fi

deb="$scratch/out/ze-rvb_${version}_amd64.deb"
[ -f "$deb" ] || { fail "no $deb: $(ls "$scratch/out")"; exit 1; }

# field | expected value (a leading ~ means "contains")
fields=(
    "Package|ze-rvb"
    "Version|$version"
    "Architecture|amd64"
    "Section|sound"
    "Maintainer|~ze-rvb@vennfield.org"
    "Description|~spring reverb"
    "Depends|~libc6"
    "Depends|~libasound2"
    "Depends|~libfreetype6"
    "Depends|~libstdc++6"
)
for entry in "${fields[@]}"; do
    name="${entry%%|*}"
    want="${entry#*|}"
    got="$(dpkg-deb -f "$deb" "$name")"
    if [[ "$want" == "~"* ]]; then
        [[ "$got" == *"${want#\~}"* ]] || fail "$name is '$got', lacks '${want#\~}'"
    else
        [ "$got" = "$want" ] || fail "$name is '$got', expected '$want'"
    fi
done

root="$scratch/root"
dpkg -x "$deb" "$root"

expected=(
    usr/bin/ZE-RVB
    usr/bin/zervb-render
    usr/lib/vst3/ZE-RVB.vst3/Contents/x86_64-linux/ZE-RVB.so
    usr/lib/lv2/ZE-RVB.lv2/ZE-RVB.so
    usr/lib/lv2/ZE-RVB.lv2/manifest.ttl
    usr/share/ze-rvb/zervb-springs.bank
    usr/share/doc/ze-rvb/ZE-RVB-Manual.html
    usr/share/doc/ze-rvb/copyright
    usr/share/doc/ze-rvb/changelog.gz
    usr/share/man/man1/ZE-RVB.1.gz
    usr/share/man/man1/zervb-render.1.gz
    usr/share/bash-completion/completions/zervb-render
    usr/share/applications/org.vennfield.zervb.desktop
    usr/share/metainfo/org.vennfield.zervb.metainfo.xml
    usr/share/icons/hicolor/16x16/apps/org.vennfield.zervb.png
    usr/share/icons/hicolor/48x48/apps/org.vennfield.zervb.png
    usr/share/icons/hicolor/512x512/apps/org.vennfield.zervb.png
)
for file in "${expected[@]}"; do
    [ -f "$root/$file" ] || fail "the package lacks /$file"
done

outside="$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr)"
[ -z "$outside" ] || fail "files outside /usr: $outside"
for binary in usr/bin/ZE-RVB usr/bin/zervb-render usr/lib/vst3/ZE-RVB.vst3/Contents/x86_64-linux/ZE-RVB.so \
              usr/lib/lv2/ZE-RVB.lv2/ZE-RVB.so; do
    file -b "$root/$binary" | grep -q ", stripped" || fail "/$binary is not stripped"
done
# The help is read whole before it is searched: grep -q stops at the first
# line, and the renderer writing the rest into a closed pipe would fail the
# pipeline (pipefail) now and then.
help_text="$("$root/usr/bin/zervb-render" --help)" || fail "the packaged renderer does not run"
grep -q "^Usage: zervb-render" <<< "$help_text" || fail "the packaged renderer does not show its usage"

# The bank once, and no program carrying a copy of it (each was 75 MB with one).
banks="$(cd "$root" && find . -name '*.bank' -printf '%p ')"
[ "$banks" = "./usr/share/ze-rvb/zervb-springs.bank " ] || fail "spring banks in the package: '$banks'"
for binary in usr/bin/ZE-RVB usr/bin/zervb-render usr/lib/vst3/ZE-RVB.vst3/Contents/x86_64-linux/ZE-RVB.so \
              usr/lib/lv2/ZE-RVB.lv2/ZE-RVB.so; do
    bytes="$(stat -c %s "$root/$binary")"
    [ "$bytes" -lt 32000000 ] || fail "/$binary is $bytes bytes: does it carry the spring bank?"
done

# The packaged renderer reads the packaged bank (share/ze-rvb beside its
# folder) and renders with it, saying nothing of a missing bank.
"$root/usr/bin/zervb-render" -o "$scratch/demo.wav" > "$scratch/render.log" 2>&1 || fail "the packaged renderer cannot render: $(cat "$scratch/render.log")"
! grep -q "spring bank" "$scratch/render.log" || fail "the packaged renderer lacks its bank: $(cat "$scratch/render.log")"

# The limits in decimal megabytes, as download sizes are given.
package_bytes="$(stat -c %s "$deb")"
installed_kb="$(dpkg-deb -f "$deb" Installed-Size)"
[ "$package_bytes" -le 90000000 ] || fail "the package is $package_bytes bytes, more than 90 MB"
[ $((installed_kb * 1024)) -le 110000000 ] || fail "installed it takes $installed_kb KiB, more than 110 MB"

lintian --fail-on error --display-info "$deb" 2>&1 | grep -v "running with root privileges" | tee "$scratch/lintian.log"
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian reports errors"

megabytes() { awk -v b="$1" 'BEGIN { printf "%.1f MB (%.1f MiB)", b / 1e6, b / 1048576 }'; }
echo "package: $(basename "$deb"), $(megabytes "$package_bytes"), $(megabytes $((installed_kb * 1024))) installed, $(dpkg-deb -c "$deb" | grep -vc '/$') files"
[ "$status" -eq 0 ] && echo "debian package: fields, files and lintian as expected"
exit "$status"
