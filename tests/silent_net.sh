#!/usr/bin/env bash
# Runs a command in a network namespace of its own whose loopback ignores ICMP echo requests
# (and which has no route to any name server), inside a Wine session of its own started in the
# namespace: Wine's own processes send the echo requests, so they must live there too.
# KOR_SILENT_NETWORK=1 tells the tests where they run. Needs root (unshare -n). The Wine
# prefix is made once in ENV_DIR and reused; the session is stopped when the command ends.
#   silent_net.sh ENV_DIR COMMAND [ARGS...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
envdir=$1; shift
mkdir -p "$envdir"
exec unshare -n bash -c '
  set -euo pipefail
  root=$1; envdir=$2; shift 2
  ip link set lo up
  sysctl -q -w net.ipv4.icmp_echo_ignore_all=1
  "$root/scripts/wine-env" start "$envdir" >/dev/null
  trap "\"$root/scripts/wine-env\" stop \"$envdir\" >/dev/null" EXIT
  . "$envdir/env.sh"
  KOR_SILENT_NETWORK=1 "$@"
' silent_net "$root" "$envdir" "$@"
