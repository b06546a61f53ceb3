#!/usr/bin/env bash
# Installs what is needed, builds, installs the program into its own program folder (the folder
# that holds DATA) and starts it there (scripts/start.sh). Without a display it runs on a screen
# served to this machine only, through VNC and a browser page on 127.0.0.1.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
program="${HALLORANT_PROGRAM_DIR:-$root/program}"
cmake --install "${HALLORANT_BUILD_DIR:-$root/build}" --prefix "$program" >/dev/null
HALLORANT_PROGRAM_DIR="$program" exec "$root/scripts/start.sh" "$@"
