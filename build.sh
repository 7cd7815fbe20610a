#!/usr/bin/env bash
# Installs what is missing, builds ZE-RVB and installs it for this user:
# VST3 in ~/.vst3, LV2 in ~/.lv2, the standalone program and the renderer in
# ~/.local/bin; then renders zervb-demo.wav through the renderer.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${ZERVB_BUILD_DIR:-$root/build}"

"$root/tools/configure-build.sh" "$build" \
    -DZERVB_BUILD_TESTS=OFF \
    -DZERVB_VST3_INSTALL_DIR="$HOME/.vst3" \
    -DZERVB_LV2_INSTALL_DIR="$HOME/.lv2" \
    -DCMAKE_INSTALL_PREFIX="$HOME/.local"
cmake --install "$build"

# A first listen: the built-in phrase through the default program.
"$build/cli/zervb-render" -o "$root/zervb-demo.wav"

echo
echo "Installed ZE-RVB: $HOME/.vst3/ZE-RVB.vst3, $HOME/.lv2/ZE-RVB.lv2,"
echo "                  $HOME/.local/bin/ZE-RVB (standalone) and $HOME/.local/bin/zervb-render"
echo "Rendered the demo: $root/zervb-demo.wav"
