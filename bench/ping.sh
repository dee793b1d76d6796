#!/usr/bin/env bash
# Ping engine benchmark: CnfKor's ICMP engine against a plain IcmpCreateFile / IcmpSendEcho /
# IcmpCloseHandle loop, echoing 127.0.0.1 under the same Wine in one run (root: ICMP).
#
#   bench/ping.sh [REQUESTS_PER_ROUND [ROUNDS]]     (default 200 x 15)
#
# Builds the benchmark in the win32 build of scripts/build and runs it in the Wine
# environment build/wine (started and stopped here when it is not running).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KOR_BUILD:-$root/build}
cd "$root"
scripts/build win32 >/dev/null
cmake --build "$build/win32" --target kor_bench_ping >/dev/null
started=
if [ ! -f "$build/wine/env.sh" ]; then
  scripts/wine-env start "$build/wine" >/dev/null
  started=1
fi
trap '[ -z "$started" ] || scripts/wine-env stop "$build/wine" >/dev/null' EXIT
. "$build/wine/env.sh"
flock /tmp/kor-wine.lock wine "$build/win32/bench/win/kor_bench_ping.exe" "$@"
