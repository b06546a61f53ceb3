#!/usr/bin/env bash
# Runs a command on a screen of its own for a machine without a display, and shows that screen
# on this machine only: a VNC server and a browser page (noVNC), both listening on 127.0.0.1
# and both asking for a password made up for this run. The servers stop when the command ends.
# Usage: scripts/headless.sh command [args...]
# HALLORANT_VNC_PORT and HALLORANT_WEB_PORT choose the ports (default: the first free ones
# from 5900 and 6080); HALLORANT_VNC_GEOMETRY the screen size (default 1280x800).
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 command [args...]" >&2; exit 2; }

for tool in Xvnc vncpasswd websockify xauth ss; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/setup.sh" >&2; exit 1; }
done
novnc=/usr/share/novnc
[ -f "$novnc/vnc.html" ] || { echo "noVNC is missing: run scripts/setup.sh" >&2; exit 1; }

work="$(mktemp -d)"  # private to this user: the password file and the X cookie live here
xvnc_pid=""
web_pid=""
app_pid=""
stop_all() {
  for pid in $app_pid $web_pid $xvnc_pid; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in $app_pid $web_pid $xvnc_pid; do
    # Whatever does not end within five seconds of being asked is ended without asking.
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

listening() { [ -n "$(ss -Hltn "sport = :$1")" ]; }
free_port() {
  local port=$1
  while listening "$port"; do port=$((port + 1)); done
  echo "$port"
}
# Waits up to ten seconds for a condition, giving up early when the server has died.
wait_for() {
  local pid=$1; shift
  for _ in $(seq 100); do
    "$@" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

vnc_port="${HALLORANT_VNC_PORT:-$(free_port 5900)}"
web_port="${HALLORANT_WEB_PORT:-$(free_port 6080)}"
for port in "$vnc_port" "$web_port"; do
  if listening "$port"; then
    echo "Port $port is taken already: choose another with HALLORANT_VNC_PORT or HALLORANT_WEB_PORT" >&2
    exit 1
  fi
done
password="$(head -c 32 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 8)"
printf '%s\n' "$password" | vncpasswd -f >"$work/passwd"
chmod 600 "$work/passwd"

# The X display itself is a local socket; a cookie keeps other users of the machine off it.
display=""
export XAUTHORITY="$work/Xauthority"
: >"$XAUTHORITY"
for n in $(seq 20 99); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  xauth -q add ":$n" . "$(mcookie)"
  Xvnc ":$n" -auth "$XAUTHORITY" -nolisten tcp \
    -localhost -interface 127.0.0.1 -rfbport "$vnc_port" \
    -SecurityTypes VncAuth -PasswordFile "$work/passwd" \
    -geometry "${HALLORANT_VNC_GEOMETRY:-1280x800}" -depth 24 -desktop Hallorant \
    >"$work/Xvnc.log" 2>&1 &
  xvnc_pid=$!
  if wait_for "$xvnc_pid" test -S "/tmp/.X11-unix/X$n" && wait_for "$xvnc_pid" listening "$vnc_port"; then
    display=":$n"
    break
  fi
  # Another server took the display number first: try the next one.
  kill "$xvnc_pid" 2>/dev/null || true
  wait "$xvnc_pid" 2>/dev/null || true
  xvnc_pid=""
  grep -q "already active" "$work/Xvnc.log" || break
done
if [ -z "$display" ]; then
  echo "The VNC server did not start:" >&2
  cat "$work/Xvnc.log" >&2
  exit 1
fi

websockify --web "$novnc" "127.0.0.1:$web_port" "127.0.0.1:$vnc_port" >"$work/websockify.log" 2>&1 &
web_pid=$!
if ! wait_for "$web_pid" listening "$web_port"; then
  echo "The browser page did not start:" >&2
  cat "$work/websockify.log" >&2
  exit 1
fi

cat <<EOF
No display: the program runs on a screen of its own, shown on this machine only.
  VNC viewer: 127.0.0.1:$vnc_port
  Browser:    http://127.0.0.1:$web_port/vnc.html?autoconnect=true&resize=scale
  Password:   $password
From another machine, forward the port over SSH first (ssh -L $web_port:127.0.0.1:$web_port ...).
EOF

# In the background so that a signal to this script ends the servers at once, not after the
# command; the command itself is ended with them.
DISPLAY="$display" QT_QPA_PLATFORM=xcb "$@" &
app_pid=$!
status=0
wait "$app_pid" || status=$?
app_pid=""
exit "$status"
