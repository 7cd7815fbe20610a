#!/usr/bin/env bash
# The generated man pages render without a single warning, and the
# renderer's page documents every option its --help lists.
#   man-pages.sh RENDERER PAGE...
set -euo pipefail

renderer="$1"
shift
status=0

for page in "$@"; do
    warnings="$(MANWIDTH=80 man --warnings -l "$page" 2>&1 > /dev/null)"
    if [ -n "$warnings" ]; then
        echo "FAIL: man reports on $page:"
        echo "$warnings"
        status=1
    fi
    # Read whole, then searched: grep -q stopping at its match would leave
    # man writing into a closed pipe, which pipefail counts as a failure.
    text="$(MANWIDTH=80 man -l "$page" 2> /dev/null)"
    for section in NAME SYNOPSIS DESCRIPTION; do
        if ! grep -q "^$section" <<< "$text"; then
            echo "FAIL: $page has no $section section"
            status=1
        fi
    done
done

renderer_page="$(printf '%s\n' "$@" | grep '/zervb-render\.1$')"
rendered="$(MANWIDTH=200 man -l "$renderer_page" 2> /dev/null)"
while read -r option; do
    if ! grep -q -- "$option" <<< "$rendered"; then
        echo "FAIL: --help lists $option, the man page does not"
        status=1
    fi
done < <("$renderer" --help | grep -oE '^  (-[a-z], )?--[a-z-]+' | grep -oE -- '--?[a-z-]+')

[ "$status" -eq 0 ] && echo "man pages: no warnings, every option documented"
exit "$status"
