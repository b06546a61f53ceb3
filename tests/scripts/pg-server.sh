#!/usr/bin/env bash
# A throwaway database server for the test suites that run the record store on a server:
#   pg-server.sh start FOLDER   makes a new cluster in FOLDER and starts it
#   pg-server.sh stop FOLDER    stops it and removes FOLDER
# It listens on a Unix socket inside FOLDER only (no TCP port), and the folder is private to
# the user the server runs as. The server refuses to run as root, so under root (CI) it runs as
# the unprivileged "postgres" account of Debian's package (or "nobody").
# The connection string for the tests is written to FOLDER/conninfo.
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

case "$action" in
start)
  if [ -f "$folder/data/postmaster.pid" ]; then
    "${as_server[@]}" "$bin/pg_ctl" -D "$folder/data" -m immediate stop >/dev/null 2>&1 || true
  fi
  rm -rf "$folder"
  mkdir -p "$folder"
  chown "$owner" "$folder"
  chmod 700 "$folder"
  # Only the owner can reach the socket folder, so trusting local connections lets in nobody else.
  "${as_server[@]}" "$bin/initdb" -D "$folder/data" -U "$owner" --auth=trust --encoding=UTF8 --locale=C.UTF-8 \
    >"$folder/initdb.log" 2>&1 || { cat "$folder/initdb.log" >&2; exit 1; }
  # A test server: durability does not matter, the suite's speed does.
  "${as_server[@]}" "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 60 \
    -o "-c listen_addresses='' -k $folder -c fsync=off -c full_page_writes=off -c max_connections=200" \
    start >/dev/null || { cat "$folder/server.log" >&2; exit 1; }
  echo "host=$folder user=$owner dbname=postgres" >"$folder/conninfo"
  ;;
stop)
  if [ -d "$folder/data" ]; then
    "${as_server[@]}" "$bin/pg_ctl" -D "$folder/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$folder"
  ;;
*)
  echo "usage: $0 start|stop FOLDER" >&2
  exit 2
  ;;
esac
