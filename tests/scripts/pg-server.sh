#!/usr/bin/env bash
# A throwaway database server for the test suites and benchmarks that run the record store on a
# server:
#   pg-server.sh start FOLDER [durable]
#                               makes a new cluster and starts it; FOLDER/conninfo tells how to
#                               reach it. A test server skips flushing to disk; "durable" keeps
#                               the server's own defaults, for figures to compare with a data
#                               folder's, which flushes every commit
#   pg-server.sh stop FOLDER    stops it and removes the cluster and FOLDER
# It listens on a Unix socket only (no TCP port), in a folder private to the user the server
# runs as. The server refuses to run as root, so under root (CI) it runs as the unprivileged
# "postgres" account of Debian's package (or "nobody"); the cluster lives in a fresh folder
# under the temporary folder, which that account can reach whatever FOLDER's parents allow.
set -euo pipefail
action="${1:?start or stop}"
folder="${2:?folder}"
bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)"
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "PostgreSQL's server programs are missing (Debian package postgresql; scripts/setup.sh installs it)" >&2
  exit 1
fi

as_server=()
owner="$(id -un)"
if [ "$(id -u)" -eq 0 ]; then
  owner=postgres
  id "$owner" >/dev/null 2>&1 || owner=nobody
  as_server=(runuser -u "$owner" --)
fi

stop() {
  [ -f "$folder/cluster" ] || return 0
  local cluster
  cluster="$(cat "$folder/cluster")"
  case "$cluster" in
  "${TMPDIR:-/tmp}"/hallorant-server.*) ;;
  *) echo "refusing to remove $cluster" >&2; return 1 ;;
  esac
  if [ -f "$cluster/data/postmaster.pid" ]; then
    "${as_server[@]}" "$bin/pg_ctl" -D "$cluster/data" -m fast -w stop >/dev/null 2>&1 ||
      "${as_server[@]}" "$bin/pg_ctl" -D "$cluster/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$cluster"
}

case "$action" in
start)
  stop
  rm -rf "$folder"
  mkdir -p "$folder"
  cluster="$(mktemp -d "${TMPDIR:-/tmp}/hallorant-server.XXXXXX")"
  echo "$cluster" >"$folder/cluster"
  chown "$owner" "$cluster"
  chmod 700 "$cluster"
  # Only the owner can reach the socket folder, so trusting local connections lets in nobody else.
  "${as_server[@]}" "$bin/initdb" -D "$cluster/data" -U "$owner" --auth=trust --encoding=UTF8 --locale=C.UTF-8 \
    >"$folder/initdb.log" 2>&1 || { cat "$folder/initdb.log" >&2; exit 1; }
  # A test server: durability does not matter, the suite's speed does.
  flush="-c fsync=off -c full_page_writes=off"
  [ "${3:-}" = durable ] && flush=""
  "${as_server[@]}" "$bin/pg_ctl" -D "$cluster/data" -l "$cluster/server.log" -w -t 60 \
    -o "-c listen_addresses='' -k $cluster $flush -c max_connections=200" \
    start >/dev/null || { cat "$cluster/server.log" >&2; exit 1; }
  echo "host=$cluster user=$owner dbname=postgres" >"$folder/conninfo"
  ;;
stop)
  stop
  rm -rf "$folder"
  ;;
*)
  echo "usage: $0 start|stop FOLDER" >&2
  exit 2
  ;;
esac
