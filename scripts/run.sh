#!/usr/bin/env bash
# Installs what is needed, builds, installs the program into its own program folder (the folder
# that holds DATA) and starts it there. Without a display it runs on Qt's VNC platform.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
program="${HALLORANT_PROGRAM_DIR:-$root/program}"
cmake --install "${HALLORANT_BUILD_DIR:-$root/build}" --prefix "$program" >/dev/null
mkdir -p "$program/DATA"
cd "$program"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  port="${HALLORANT_VNC_PORT:-5900}"
  echo "No display: Hallorant runs on VNC. Connect a VNC viewer to 127.0.0.1:$port"
  export QT_QPA_PLATFORM="vnc:port=$port"
fi
exec ./hallorant "$@"
