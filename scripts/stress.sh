#!/usr/bin/env bash
# The long runs of the crash and load tests on one data folder: a station adding and archiving
# job-days killed at random 1,000 times (or the number given), each time reopened and checked
# (every file sound, every committed job-day in exactly one of DIARY and ARCHIVE), then four
# stations booking 1,000 job-days each. The test suite runs the same tests with 50 kills.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${HALLORANT_BUILD_DIR:-$root/build}"
kills="${1:-1000}"
cmake --build "$build" --target test_appdata -j"$(nproc)"
cd "$build"
HAL_KILL_STORM_KILLS="$kills" QT_QPA_PLATFORM=offscreen "$build/bin/test_appdata" --gtest_filter='NothingLost.*'
