#!/usr/bin/env bash
# Runs the exerciser on both programs: a round of ACTIONS seeded random user actions on CnfKor
# (with the launcher service, driver and monitor stand-ins, remote stations on the loopback),
# then one on KorDrv (with the driver stand-in's moving counters).
#   exerciser.sh BUILD ACTIONS SEED [cnfkor|kordrv|both]
# BUILD holds win32/ and win64/. Inside a running Wine environment (WINEPREFIX set, as under
# the test command) it uses it; otherwise it starts one of its own in BUILD/exerciser and ends
# it on the way out. Each round's log goes to BUILD/exerciser/<program>.log; a failure prints
# the seed and the actions that led to it. The last line reads
#   exerciser: cnfkor N actions, K failures; kordrv N actions, K failures
# and the exit code is 0 only when both rounds did all their actions without failure.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd); actions=$2; seed=$3; which=${4:-both}
dir=$build/exerciser
mkdir -p "$dir"
if [ -z "${WINEPREFIX:-}" ]; then
  trap '"$root/scripts/wine-env" stop "$dir/wine" >/dev/null 2>&1 || true' EXIT
  trap 'exit 130' INT TERM
  "$root/scripts/wine-env" start "$dir/wine" >"$dir/wine-env.log" 2>&1 ||
    { cat "$dir/wine-env.log" >&2; exit 1; }
  # shellcheck disable=SC1091
  . "$dir/wine/env.sh"
fi
exe=$build/win32/tests/exerciser/kor_exerciser.exe
sim=$build/win64/sim
work=$dir/work
mkdir -p "$work"
args=(--actions="$actions" --seed="$seed" --sim="$sim" --work="$work"
      --cnfkor="$build/win32/cnfkor/CnfKor.exe" --kordrv="$build/win64/kordrv/KorDrv.exe")

status=0
summary=()
for program in cnfkor kordrv; do
  if [ "$which" != both ] && [ "$which" != "$program" ]; then
    continue
  fi
  log=$dir/$program.log
  wine "$exe" "$program" "${args[@]}" 2>&1 | stdbuf -oL tr -d '\r' | tee "$log" | grep -v 'so far$' || true
  line=$(sed -n "s/^exerciser: \($program [0-9]* actions, [0-9]* failures\)\$/\1/p" "$log" | tail -1)
  if [ -z "$line" ]; then
    line="$program 0 actions, 1 failures"
    echo "exerciser: the $program round did not finish (log: $log)" >&2
  fi
  summary+=("$line")
  done_actions=$(echo "$line" | awk '{print $2}')
  failures=$(echo "$line" | awk '{print $4}')
  if [ "$failures" != 0 ] || [ "$done_actions" -lt "$actions" ]; then
    status=1
  fi
done
joined=$(printf '%s; ' "${summary[@]}")
echo "exerciser: ${joined%; }"
exit $status
