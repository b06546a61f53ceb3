#!/usr/bin/env bash
# Makes the README's sample sheets: the day sheet and a job sheet of the program's test data, as
# PDF and as a PNG of each first page, without a display. Usage: scripts/sheets.sh [folder]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${HALLORANT_BUILD_DIR:-$root/build}"
out="${1:-$root/docs}"
mkdir -p "$out"
HALLORANT_BUILD_DIR="$build" "$root/scripts/build.sh" --target diary_screenshot
shot="$(mktemp --suffix=.png)"
trap 'rm -f "$shot"' EXIT
QT_QPA_PLATFORM=offscreen "$build/bin/diary_screenshot" "$shot" "$out"
for sheet in day-sheet job-sheet; do
    pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$out/$sheet.pdf" "$out/$sheet"
done
