#!/usr/bin/env bash
# Mirror-path benchmark: mirror requests of CMirrorRequest against a well-behaved remote
# station, against a plain Winsock loop making the same platform calls per request (goal: at
# most 1.05x), and that loop against a bare blocking send/receive loop (what the readiness
# waits cost under Wine). One run, the three ways taking turns; a line per figure.
#
#   bench/mirror.sh [ROUNDS] [REQUESTS_PER_ROUND] [SIZE]     (default 20 200 128)
#
# Needs root: the station listens on port 502 (of 127.0.0.2). Builds the benchmark (win32
# build) and the station (win64 build) of scripts/build, uses a Wine environment of its own
# under $KOR_BUILD/bench-mirror and ends it, and the station, afterwards.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KOR_BUILD:-$root/build}
out=$build/bench-mirror
cd "$root"

KOR_BUILD=$build scripts/build win64 >/dev/null
KOR_BUILD=$build scripts/build win32 >/dev/null
mkdir -p "$out"
log=$out/station.log
: >"$log"

station=
cleanup() {
  if [ -n "$station" ]; then kill "$station" 2>/dev/null || true; wait "$station" 2>/dev/null || true; fi
  scripts/wine-env stop "$out/wine" >/dev/null
}
trap cleanup EXIT
trap 'exit 130' INT TERM
scripts/wine-env start "$out/wine" >/dev/null
# shellcheck disable=SC1091
. "$out/wine/env.sh"

host=127.0.0.2
/usr/lib/wine/wine64 "$build/win64/sim/RemoteStation.exe" -L "$(winepath -w "$log")" "$host=good" >/dev/null 2>&1 &
station=$!
for _ in $(seq 200); do
  grep -q "^$host ready" "$log" 2>/dev/null && break
  grep -q "^$host error" "$log" 2>/dev/null && { cat "$log" >&2; exit 1; }
  sleep 0.1
done
grep -q "^$host ready" "$log" || { echo "mirror: the station did not start" >&2; exit 1; }
echo "mirror: Wine $(wine --version)"
wine "$build/win32/bench/win/kor_bench_mirror.exe" "$host" "${1:-20}" "${2:-200}" "${3:-128}"
