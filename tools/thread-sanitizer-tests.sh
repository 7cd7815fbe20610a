#!/usr/bin/env bash
# Builds the processor, engine, real-time and hosted tests, and the plug-in
# they host, with ThreadSanitizer (Debug at -O1, assertions on) in their own
# tree and runs them; any report fails the run. ZERVB_TSAN_SUITES names
# other suites (for example "engine/zervb_engine_tests"), ZERVB_TSAN_FILTER
# a gtest filter.
#   tools/thread-sanitizer-tests.sh [BUILD_DIR]     (default build-tsan/)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-tsan}"

read -r -a suites <<< "${ZERVB_TSAN_SUITES:-processor/zervb_processor_tests engine/zervb_engine_tests realtime/zervb_realtime_tests hosts/zervb_host_tests}"
targets=()
for suite in "${suites[@]}"; do
    targets+=("$(basename "$suite")")
done
# Everything is instrumented, JUCE included: an atomic in uninstrumented code
# looks like a race to the sanitizer.
"$root/tools/sanitized-build.sh" "$build" thread "" "${targets[@]}"

# second_deadlock_stack names both sides of a lock-order report.
export TSAN_OPTIONS="halt_on_error=1:abort_on_error=1:second_deadlock_stack=1:report_signal_unsafe=0:suppressions=$root/tools/thread-sanitizer.supp"

run=()
if [ -z "${DISPLAY:-}" ]; then
    run=(xvfb-run -a)
fi

# The hosted tests load the freshly built bundles only (not the user's).
home="$build/tests/hosts/home"
mkdir -p "$home"

failed=0
for suite in "${suites[@]}"; do
    echo "== $suite (ThreadSanitizer)"
    if ! HOME="$home" "${run[@]}" "$build/tests/$suite" --gtest_brief=1 ${ZERVB_TSAN_FILTER:+--gtest_filter="$ZERVB_TSAN_FILTER"}; then
        failed=1
    fi
done
exit "$failed"
