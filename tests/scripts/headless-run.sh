#!/usr/bin/env bash
# The headless start (scripts/start.sh without a display) with the real program on a new data
# folder: the screen must be served to this machine only. Everything the start runs (the VNC
# server, the browser page, the program) may listen on loopback addresses and nowhere else; the
# VNC server and the page must answer there; and everything must end when the start is stopped.
# Usage: headless-run.sh <build folder>
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:?usage: $0 build-folder}"

work="$(mktemp -d)"
start_pid=""
fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/start.log; do [ -f "$log" ] && sed 's/^/  start: /' "$log" >&2; done
  exit 1
}

# A process's state letter and parent from /proc/<pid>/stat (the name may hold spaces).
stat_of() {
  local stat
  stat="$(cat "/proc/$1/stat" 2>/dev/null)" || return 1
  echo "${stat##*) }" | cut -d' ' -f1-2
}

# Every process below `pid`, however deep.
descendants() {
  local table pid child
  # "pid (name) state ppid ...": the last ") " ends the name.
  table="$(cat /proc/[0-9]*/stat 2>/dev/null | sed -n 's/^\([0-9]*\) .*) [A-Za-z] \([0-9]*\) .*/\1 \2/p' || true)"
  local queue=("$1")
  while [ ${#queue[@]} -gt 0 ]; do
    pid=${queue[0]}
    queue=("${queue[@]:1}")
    for child in $(awk -v p="$pid" '$2 == p { print $1 }' <<<"$table"); do
      echo "$child"
      queue+=("$child")
    done
  done
}

# Running, and not merely a zombie waiting to be reaped.
alive() {
  local state
  state="$(stat_of "$1")" || return 1
  [[ "$state" != Z* ]]
}

started_pids=""  # what the start had running when it was stopped
cleanup() {
  local pids="$started_pids"
  if [ -n "$start_pid" ] && alive "$start_pid"; then
    pids+=" $(descendants "$start_pid") $start_pid"
    kill "$start_pid" 2>/dev/null || true
    sleep 1
  fi
  # Whatever is left after a failed check is ended without asking.
  # shellcheck disable=SC2086
  [ -z "${pids// /}" ] || kill -KILL $pids 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cmake --install "$build" --prefix "$work/program" >/dev/null

# No display, private settings, and the start on its own.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
  HALLORANT_PROGRAM_DIR="$work/program" \
  HALLORANT_MACHINE_SETTINGS="$work/machine.ini" \
  HALLORANT_WINDOWS_DIR="$work/windows" \
  XDG_CONFIG_HOME="$work/config" \
  "$root/scripts/start.sh" >"$work/start.log" 2>&1 </dev/null &
start_pid=$!

# The program's screen, as the program itself was given it.
from_program() { tr '\0' '\n' <"/proc/$program_pid/environ" | sed -n "s/^$1=//p"; }
x() { DISPLAY="$(from_program DISPLAY)" XAUTHORITY="${XAUTH:-$(from_program XAUTHORITY)}" "$@"; }
window_shown() {
  local id
  for id in $(x xwininfo -root -children 2>/dev/null | awk '$1 ~ /^0x/ { print $1 }'); do
    x xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable" && return 0
  done
  return 1
}

# Ready when the addresses are printed and the program shows a window on its screen (it then
# waits for the first user on the new data folder).
program_pid=""
for _ in $(seq 300); do
  alive "$start_pid" || fail "the start ended early"
  if [ -z "$program_pid" ] && grep -q "Password:" "$work/start.log"; then
    for pid in $(descendants "$start_pid"); do
      [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = hallorant ] && program_pid=$pid
    done
  fi
  [ -n "$program_pid" ] && window_shown && break
  sleep 0.1
done
[ -n "$program_pid" ] || fail "the program did not start within 30 seconds"

vnc_port="$(sed -n 's/^ *VNC viewer: 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/start.log")"
web_port="$(sed -n 's|^ *Browser: *http://127\.0\.0\.1:\([0-9]*\)/vnc\.html.*|\1|p' "$work/start.log")"
[ -n "$vnc_port" ] && [ -n "$web_port" ] || fail "the addresses were not printed"

# Every listening socket of ours, TCP and UDP.
started=" $(descendants "$start_pid" | tr '\n' ' ') $start_pid "
ours="$work/listening"
: >"$ours"
while read -r line; do
  for pid in $(grep -o 'pid=[0-9]*' <<<"$line" | cut -d= -f2); do
    if [[ "$started" == *" $pid "* ]]; then
      echo "$line" >>"$ours"
      break
    fi
  done
done < <(ss -Hltunp)
echo "Listening:"
sed 's/^/  /' "$ours"

loopback() {
  case "$1" in
    127.*:* | \[::1\]:* | \[::ffff:127.*\]:*) return 0 ;;
    *) return 1 ;;
  esac
}
while read -r _ _ _ _ addr _; do
  loopback "$addr" || fail "listens on a non-loopback address: $addr"
done <"$ours"
# The two servers are really there, so the check above had something to look at.
awk '{ print $5 }' "$ours" | grep -qx "127.0.0.1:$vnc_port" || fail "no VNC server on 127.0.0.1:$vnc_port"
awk '{ print $5 }' "$ours" | grep -qx "127.0.0.1:$web_port" || fail "no browser page on 127.0.0.1:$web_port"

window_shown || fail "the program showed no window on its screen within 30 seconds"
# Other users of this machine cannot reach the screen without the run's cookie.
! XAUTH=/dev/null x xwininfo -root >/dev/null 2>&1 || fail "the screen lets clients in without the cookie"

exec 3<>"/dev/tcp/127.0.0.1/$vnc_port"
banner="$(timeout 5 head -c 4 <&3 || true)"
exec 3<&-
[ "$banner" = "RFB " ] || fail "the VNC port does not answer as a VNC server (got '$banner')"

exec 3<>"/dev/tcp/127.0.0.1/$web_port"
printf 'GET /vnc.html HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3
status="$(timeout 5 head -n 1 <&3 | tr -d '\r' || true)"
exec 3<&-
[[ "$status" == "HTTP/1."?" 200"* ]] || fail "the browser page is not served (got '$status')"

# The page's WebSocket leads to the VNC server: the handshake is accepted and the first frame
# carries the server's greeting.
exec 3<>"/dev/tcp/127.0.0.1/$web_port"
printf '%s\r\n' "GET /websockify HTTP/1.1" "Host: 127.0.0.1:$web_port" "Upgrade: websocket" \
  "Connection: Upgrade" "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==" "Sec-WebSocket-Version: 13" \
  "Sec-WebSocket-Protocol: binary" "" >&3
IFS= read -r -t 5 status <&3 || true
while IFS= read -r -t 5 line <&3 && [ -n "${line%$'\r'}" ]; do :; done
greeting="$(timeout 5 head -c 14 <&3 | tail -c 12 | head -c 4 || true)"
exec 3<&-
[[ "$status" == "HTTP/1.1 101"* ]] || fail "the page's WebSocket was refused (got '${status%$'\r'}')"
[ "$greeting" = "RFB " ] || fail "the page's WebSocket does not reach the VNC server (got '$(tr -dc '[:print:]' <<<"$greeting")')"

# Stopping the start ends the program and both servers, and frees the ports.
started_pids="$(descendants "$start_pid" | tr '\n' ' ')"
kill "$start_pid"
for _ in $(seq 150); do
  still=""
  for pid in $started_pids $start_pid; do alive "$pid" && still+=" $pid"; done
  [ -z "$still" ] && break
  sleep 0.1
done
[ -z "$still" ] || fail "still running 15 seconds after the stop:$still"
start_pid=""
started_pids=""
for port in "$vnc_port" "$web_port"; do
  [ -z "$(ss -Hltn "sport = :$port")" ] || fail "port $port is still open after the stop"
done
echo "PASS"
