#!/usr/bin/env bash
# Installs the Debian packages that building and using ZE-RVB need
# (debian-packages.txt), and with --test those the tests and benchmarks add
# (debian-packages-test.txt), whichever are missing.
#   tools/install-deps.sh [--test]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
lists=("$here/debian-packages.txt")
case "${1:-}" in
    "") ;;
    --test) lists+=("$here/debian-packages-test.txt") ;;
    *) echo "usage: tools/install-deps.sh [--test]" >&2; exit 2 ;;
esac

mapfile -t wanted < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "${lists[@]}" | grep -v '^$')

missing=()
for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

# The editor's fonts come from the npm registry at configure time; any npm
# will do (machines often carry their own Node.js outside Debian's packages).
if ! command -v npm > /dev/null; then
    missing+=(npm)
fi

if [ "${#missing[@]}" -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
# Another apt (an unattended upgrade, a software centre) may hold the dpkg
# lock for a while: wait for it rather than fail at once.
wait_for_lock=(-o DPkg::Lock::Timeout="${ZERVB_APT_LOCK_TIMEOUT:-600}")
$sudo apt-get "${wait_for_lock[@]}" update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get "${wait_for_lock[@]}" install -y -qq "${missing[@]}"
