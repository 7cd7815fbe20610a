#!/usr/bin/env bash
# Builds the kernel, bank, engine, real-time and processor tests with
# AddressSanitizer and UndefinedBehaviorSanitizer (Debug, assertions on) in
# their own tree and runs them; any report fails the run.
#   tools/sanitizer-tests.sh [BUILD_DIR]        (default build-sanitize/)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-sanitize}"

"$root/tools/install-deps.sh"

launcher=()
if command -v ccache > /dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

# -O1 keeps a Debug build with sanitizers fast enough to run the engine's
# long renders; assertions stay on (no NDEBUG in Debug).
flags="-O1 -g -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug "${launcher[@]}" \
    -DZERVB_BUILD_TESTS=ON \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined"

suites=(dsp/zervb_dsp_tests ir/zervb_ir_tests engine/zervb_engine_tests realtime/zervb_realtime_tests
        processor/zervb_processor_tests)
targets=()
for suite in "${suites[@]}"; do
    targets+=("$(basename "$suite")")
done
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tools/sanitizer-leaks.supp:print_suppressions=0"

run=()
if [ -z "${DISPLAY:-}" ]; then
    run=(xvfb-run -a)
fi

failed=0
for suite in "${suites[@]}"; do
    echo "== $suite (AddressSanitizer, UndefinedBehaviorSanitizer)"
    if ! "${run[@]}" "$build/tests/$suite" --gtest_brief=1; then
        failed=1
    fi
done
exit "$failed"
