# Sourced by the benchmarks that need remote stations (bench/mirror.sh, bench/survey.sh):
# builds both programs' builds, starts a Wine environment of the benchmark's own under
# $build/bench-NAME and the remote-station stand-in on the addresses given, and ends both when
# the benchmark's shell exits. Expects root and build; sets out and log.
#   bench_stations NAME ADDRESS=BEHAVIOUR ...
bench_stations() {
  local name=$1
  shift
  out=$build/bench-$name
  KOR_BUILD=$build scripts/build win64 >/dev/null
  KOR_BUILD=$build scripts/build win32 >/dev/null
  mkdir -p "$out"
  log=$out/stations.log
  : >"$log"
  station=
  trap bench_stations_cleanup EXIT
  trap 'exit 130' INT TERM
  scripts/wine-env start "$out/wine" >/dev/null
  # shellcheck disable=SC1091
  . "$out/wine/env.sh"
  /usr/lib/wine/wine64 "$build/win64/sim/RemoteStation.exe" -L "$(winepath -w "$log")" "$@" \
    >/dev/null 2>&1 &
  station=$!
  # The log's lines end with CR LF: "ADDRESS ready" is matched without the end of line.
  for _ in $(seq 300); do
    [ "$(grep -c ' ready' "$log" 2>/dev/null)" -ge $# ] && break
    grep -q " error" "$log" 2>/dev/null && { cat "$log" >&2; exit 1; }
    sleep 0.1
  done
  [ "$(grep -c ' ready' "$log")" -ge $# ] || { echo "$name: the stations did not start" >&2; exit 1; }
  echo "$name: Wine $(wine --version)"
}

bench_stations_cleanup() {
  if [ -n "$station" ]; then kill "$station" 2>/dev/null || true; wait "$station" 2>/dev/null || true; fi
  scripts/wine-env stop "$out/wine" >/dev/null
}
