#!/usr/bin/env bash
# Builds the kernel, bank, engine, real-time and processor tests with
# AddressSanitizer and UndefinedBehaviorSanitizer (Debug, assertions on) in
# their own tree and runs them; any report fails the run.
#   tools/sanitizer-tests.sh [BUILD_DIR]        (default build-sanitize/)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-sanitize}"

suites=(dsp/zervb_dsp_tests ir/zervb_ir_tests engine/zervb_engine_tests realtime/zervb_realtime_tests
        processor/zervb_processor_tests)
targets=()
for suite in "${suites[@]}"; do
    targets+=("$(basename "$suite")")
done
"$root/tools/sanitized-build.sh" "$build" address,undefined "-fno-sanitize-recover=all" "${targets[@]}"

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
