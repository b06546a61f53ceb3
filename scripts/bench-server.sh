#!/usr/bin/env bash
# Runs the record store's benchmark against a database server: starts a throwaway server on a
# local socket (the test suites' script), runs bench_server_store on it, stops the server.
#   scripts/bench-server.sh [job-days]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${HALLORANT_BUILD_DIR:-$root/build}"
cmake --build "$build" -j2 --target bench_server_store >/dev/null
folder="$(mktemp -d)/server"
trap 'bash "$root/tests/scripts/pg-server.sh" stop "$folder"; rmdir "$(dirname "$folder")" 2>/dev/null || true' EXIT
bash "$root/tests/scripts/pg-server.sh" start "$folder"
"$build/bin/bench_server_store" "$(cat "$folder/conninfo")" "$@"
