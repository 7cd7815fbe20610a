#!/usr/bin/env bash
# The menu entry and the AppStream data pass their validators, and the icon
# the entry names is drawn at every size in the hicolor layout.
#   desktop-files.sh DESKTOP_FILE METAINFO_FILE ICON_FOLDER SIZE...
set -uo pipefail

desktop="$1"
metainfo="$2"
icons="$3"
shift 3
status=0

fail() {
    echo "FAIL: $*"
    status=1
}

desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli rejects $metainfo"

field() { sed -n "s/^$1=//p" "$desktop"; }
[[ "$(field Categories)" == *"AudioVideo;"* && "$(field Categories)" == *"Audio;"* ]] \
    || fail "the entry is not in the Audio menu: Categories=$(field Categories)"
[ "$(field Exec)" = "ZE-RVB" ] || fail "the entry starts $(field Exec), not the standalone program ZE-RVB"

icon="$(field Icon)"
grep -q "<launchable type=\"desktop-id\">$(basename "$desktop")</launchable>" "$metainfo" \
    || fail "the AppStream data does not launch $(basename "$desktop")"
for size in "$@"; do
    png="$icons/hicolor/${size}x${size}/apps/$icon.png"
    if [ ! -f "$png" ]; then
        fail "no icon $png"
    elif ! file "$png" | grep -q "PNG image data, $size x $size,"; then
        fail "$png is not a $size x $size PNG: $(file -b "$png")"
    fi
done

[ "$status" -eq 0 ] && echo "desktop files: valid, icon at $# sizes"
exit "$status"
