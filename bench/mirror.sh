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
cd "$root"
# shellcheck source=bench/stations_env.sh
. bench/stations_env.sh

host=127.0.0.2
bench_stations mirror "$host=good"
wine "$build/win32/bench/win/kor_bench_mirror.exe" "$host" "${1:-20}" "${2:-200}" "${3:-128}"
