#!/usr/bin/env bash
# Makes the README's screenshot of the main diary window holding test data, without a display
# (Qt's offscreen platform). Usage: scripts/screenshot.sh [output.png]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${HALLORANT_BUILD_DIR:-$root/build}"
output="${1:-$root/docs/main-window.png}"
mkdir -p "$(dirname "$output")"
HALLORANT_BUILD_DIR="$build" "$root/scripts/build.sh" --target diary_screenshot
QT_QPA_PLATFORM=offscreen "$build/bin/diary_screenshot" "$output"
