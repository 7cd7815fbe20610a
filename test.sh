#!/usr/bin/env bash
# Installs what is missing, builds ZE-RVB with its tests and runs them all.
# The editor tests need a display; without one they run under Xvfb.
# ZERVB_WARNINGS_AS_ERRORS=ON (as CI sets it) fails the build on a compiler
# warning in our sources (cmake/Warnings.cmake).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${ZERVB_TEST_BUILD_DIR:-$root/build-tests}"

# What the tests add to what building needs (hosts, a display, checkers).
"$root/tools/install-deps.sh" --test

"$root/tools/configure-build.sh" "$build" -DZERVB_BUILD_TESTS=ON \
    -DZERVB_WARNINGS_AS_ERRORS="${ZERVB_WARNINGS_AS_ERRORS:-OFF}"

run=(ctest --test-dir "$build" --output-on-failure --timeout 600)
if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1920x1080x24" "${run[@]}"
else
    "${run[@]}"
fi
