#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into a second build
# folder (build-sanitize/, or $HALLORANT_SANITIZE_BUILD_DIR) and runs the tests there; any
# report fails its test. Arguments go to ctest, e.g. scripts/sanitize.sh -R 'store|data'.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${HALLORANT_SANITIZE_BUILD_DIR:-$root/build-sanitize}"
"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALLORANT_SANITIZE=ON \
  -DHALLORANT_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
# Qt and the libraries under it are not instrumented; their leaks are listed, narrowly, in the
# suppressions file. Our own leaks still fail the test.
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitize/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" "$@"
