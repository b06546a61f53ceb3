#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need. Quick when they are
# all present already; otherwise refreshes the package lists first. Further packages a script
# needs beyond these (the fuzz build's compiler) are passed as arguments.
set -euo pipefail
packages=(
  cmake g++ make pkg-config ccache
  qt6-base-dev qt6-qpa-plugins libqt6test6
  libsqlcipher-dev libzip-dev libssl-dev libical-dev
  # The record store on a database server: its client library, and the server the tests start.
  libpq-dev postgresql
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb unzip libarchive-tools sqlcipher poppler-utils
  # The headless run: a screen served on 127.0.0.1 to VNC viewers and browsers; ss and xwininfo
  # for its test.
  tigervnc-standalone-server tigervnc-tools xauth websockify novnc iproute2 x11-utils
  "$@"
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  echo "Installing: ${missing[*]}"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi
