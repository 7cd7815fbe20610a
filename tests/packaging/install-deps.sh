#!/usr/bin/env bash
# tools/install-deps.sh as a new user meets it, with apt and dpkg stood in
# for: building asks only for what building and using need, --test adds what
# the tests need, and apt waits for a dpkg lock another apt holds.
#   install-deps.sh SOURCE_DIR
set -euo pipefail
source_dir="$1"
fail() { echo "install-deps: $*" >&2; exit 1; }

fake="$(mktemp -d)"
trap 'rm -rf "$fake"' EXIT
# Nothing installed; apt-get writes down what it was asked.
printf '#!/bin/sh\nexit 1\n' > "$fake/dpkg-query"
printf '#!/bin/sh\necho "$*" >> "%s/apt.log"\n' "$fake" > "$fake/apt-get"
printf '#!/bin/sh\nexec "$@"\n' > "$fake/sudo"
chmod +x "$fake"/*

run() { rm -f "$fake/apt.log"; PATH="$fake:$PATH" "$source_dir/tools/install-deps.sh" "$@" > /dev/null; }
asked() { tr ' ' '\n' <<< "$install_line" | grep -qx -- "$1"; }

run
install_line="$(grep ' install ' "$fake/apt.log")"
for package in build-essential juce-modules-source cmark-gfm dpkg-dev; do
    asked "$package" || fail "building does not install $package"
done
for package in ardour jackd2 lintian lsp-plugins-lv2 ir.lv2 libgtest-dev xvfb; do
    asked "$package" && fail "building installs the test package $package"
done
while read -r line; do
    grep -q -- "-o DPkg::Lock::Timeout=" <<< "$line" || fail "apt-get does not wait for the dpkg lock: $line"
done < "$fake/apt.log"

run --test
install_line="$(grep ' install ' "$fake/apt.log")"
for package in build-essential ardour jackd2 lintian libgtest-dev xvfb; do
    asked "$package" || fail "--test does not install $package"
done

if PATH="$fake:$PATH" "$source_dir/tools/install-deps.sh" --wrong > /dev/null 2>&1; then
    fail "a wrong option was taken"
fi
echo "install-deps: ok"
