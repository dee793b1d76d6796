#!/usr/bin/env bash
# Survey benchmark, one run, a line per figure (bench/win/survey_bench.cpp):
#   a pass over 64 hosts of which 8 are silent against the same pass over one silent host
#   alone (goal: at most 1.3x; one host after the other would take 8x); the survey's requests
#   to a well-behaved host against the single-host engines' (goal: at most 1.1x per request);
#   CnfKor's main window's answer to a message while its survey dialog runs passes over the 64
#   hosts (goal: under 50 ms at the 99th percentile).
# Its last line reads
#   survey: 64 hosts / one silent host = R1x, request / single = R2x, answer p99 = N ms
#
#   bench/survey.sh [ROUNDS]     (default 3)
#
# Needs root: the stations listen on port 502 of 127.0.1.1 to 127.0.1.64 (every eighth
# silent) and the pings are ICMP. Builds the benchmark and CnfKor (win32 build) and the
# stations (win64 build) of scripts/build, uses a Wine environment of its own under
# $KOR_BUILD/bench-survey and ends it, and the stations, afterwards. The tool's configuration
# in that environment is replaced by a profile of the 64 hosts.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KOR_BUILD:-$root/build}
out=$build/bench-survey
cd "$root"

KOR_BUILD=$build scripts/build win64 >/dev/null
KOR_BUILD=$build scripts/build win32 >/dev/null
cmake --build "$build/win32" --target kor_bench_survey CnfKor >/dev/null
mkdir -p "$out"
log=$out/stations.log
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

stations=()
for i in $(seq 64); do
  if [ $((i % 8)) -eq 0 ]; then stations+=("127.0.1.$i=silent"); else stations+=("127.0.1.$i=good"); fi
done
/usr/lib/wine/wine64 "$build/win64/sim/RemoteStation.exe" -L "$(winepath -w "$log")" "${stations[@]}" >/dev/null 2>&1 &
station=$!
for _ in $(seq 300); do
  [ "$(grep -c ' ready' "$log" 2>/dev/null)" -ge 64 ] && break
  grep -q " error" "$log" 2>/dev/null && { cat "$log" >&2; exit 1; }
  sleep 0.1
done
[ "$(grep -c ' ready' "$log")" -ge 64 ] || { echo "survey: the stations did not start" >&2; exit 1; }
echo "survey: Wine $(wine --version)"
wine reg delete 'HKLM\Software\Orvanta\CNFKOR' /f /reg:64 >/dev/null 2>&1 || true
wine "$build/win32/bench/win/kor_bench_survey.exe" "${1:-3}" "$(winepath -w "$build/win32/cnfkor/CnfKor.exe")"
