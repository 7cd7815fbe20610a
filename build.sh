#!/usr/bin/env bash
# Installs what is missing, builds ZE-RVB and installs it for this user:
# VST3 in ~/.vst3, LV2 in ~/.lv2, the standalone program and the renderer in
# ~/.local/bin; then renders zervb-demo.wav through the renderer.
#
#   ./build.sh --deb   builds the Debian package instead, in build-deb/
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [ "$#" -gt 0 ]; then
    if [ "$1" != "--deb" ] || [ "$#" -gt 1 ]; then
        echo "usage: ./build.sh [--deb]" >&2
        exit 2
    fi
    # A tree of its own: the user install's tree points the plug-ins at ~.
    build="${ZERVB_DEB_BUILD_DIR:-$root/build-deb}"
    "$root/tools/configure-build.sh" "$build" -DZERVB_BUILD_TESTS=OFF
    (cd "$build" && cpack -G DEB)
    echo
    echo "Built the Debian package: $(ls "$build"/ze-rvb_*_amd64.deb)"
    echo "Install it with: sudo apt install $(ls "$build"/ze-rvb_*_amd64.deb)"
    exit 0
fi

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

# The examples and the menu entry find ZE-RVB and zervb-render on the PATH.
case ":$PATH:" in
    *":$HOME/.local/bin:"*) ;;
    *)
        echo
        echo "Note: $HOME/.local/bin is not on your PATH, so the shell and the menu entry"
        echo "      will not find ZE-RVB and zervb-render. Add it, for example with"
        echo "      echo 'export PATH=\"\$HOME/.local/bin:\$PATH\"' >> ~/.profile   (then log in again)"
        ;;
esac
