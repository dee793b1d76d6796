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
cd "$root"
# shellcheck source=bench/stations_env.sh
. bench/stations_env.sh

stations=()
for i in $(seq 64); do
  if [ $((i % 8)) -eq 0 ]; then stations+=("127.0.1.$i=silent"); else stations+=("127.0.1.$i=good"); fi
done
bench_stations survey "${stations[@]}"
wine reg delete 'HKLM\Software\Orvanta\CNFKOR' /f /reg:64 >/dev/null 2>&1 || true
wine "$build/win32/bench/win/kor_bench_survey.exe" "${1:-3}" "$(winepath -w "$build/win32/cnfkor/CnfKor.exe")"
