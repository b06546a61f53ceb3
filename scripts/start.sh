#!/usr/bin/env bash
# Starts the installed program in its program folder (the folder that holds DATA; default
# program/, or $HALLORANT_PROGRAM_DIR). Without a display it runs on a screen of its own that
# only this machine can see (scripts/headless.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="${HALLORANT_PROGRAM_DIR:-$root/program}"
mkdir -p "$program/DATA"
cd "$program"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  exec "$root/scripts/headless.sh" ./hallorant "$@"
fi
exec ./hallorant "$@"
