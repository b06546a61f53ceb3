#!/usr/bin/env bash
# Runs the record store's benchmarks against a database server, each on a database of its own:
#   scripts/bench-server.sh [store job-days=200000] [day-view job-days=1000000] [bookings each=1000]
# On a throwaway server on a local socket (the test suites' script, flushing nothing to disk):
# bench_server_store and bench_server_diary, each against raw libpq statements in the same run.
# Then on a second throwaway server with the server's durable defaults (every commit flushed, as
# the data folder flushes every commit): four workstations booking at once, beside the same
# workstations on a data folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${HALLORANT_BUILD_DIR:-$root/build}"
store_days="${1:-200000}"
day_view_days="${2:-1000000}"
bookings="${3:-1000}"
cmake --build "$build" -j2 --target bench_server_store bench_server_diary bench_workstations >/dev/null
bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)"
base="$(mktemp -d)"
server=""
stop_server() {
  [ -n "$server" ] && bash "$root/tests/scripts/pg-server.sh" stop "$server"
  server=""
}
trap 'stop_server; rm -rf "$base"' EXIT
start_server() {
  server="$base/$1"
  bash "$root/tests/scripts/pg-server.sh" start "$server" "${2:-}"
  conninfo="$(cat "$server/conninfo")"
}
database() {
  "$bin/psql" "$conninfo" -qc "CREATE DATABASE $1"
  echo "$conninfo dbname=$1"
}

start_server fast
echo "== the record store (bench_server_store, $store_days job-days)"
"$build/bin/bench_server_store" "$(database store_bench)" "$store_days"
echo "== the day view (bench_server_diary, $day_view_days job-days)"
QT_QPA_PLATFORM=offscreen "$build/bin/bench_server_diary" "$(database day_view)" "$day_view_days" 2>&1 |
  grep -v 'propagateSizeHints\|XDG_RUNTIME_DIR'
stop_server

start_server durable durable
echo "== four workstations booking at once, the server with fsync and synchronous_commit on"
"$build/bin/bench_workstations" "$(database bookings)" 4 "$bookings"
