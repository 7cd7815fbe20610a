#!/usr/bin/env bash
# Shared by the sanitizer test scripts: installs what is missing, configures
# a Debug tree (assertions on) at -O1 with the given sanitizers and builds
# the given targets.
#   tools/sanitized-build.sh BUILD_DIR SANITIZERS EXTRA_FLAGS TARGET...
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$1"
sanitizers="$2"
extra="$3"
shift 3

"$root/tools/install-deps.sh" --test

launcher=()
if command -v ccache > /dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

# -O1 keeps a Debug build with sanitizers fast enough to run the engine's
# long renders.
flags="-O1 -g -fsanitize=$sanitizers $extra -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug "${launcher[@]}" \
    -DZERVB_BUILD_TESTS=ON \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=$sanitizers" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=$sanitizers" \
    -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=$sanitizers"
cmake --build "$build" --parallel "$(nproc)" --target "$@"
