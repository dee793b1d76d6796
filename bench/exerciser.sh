#!/usr/bin/env bash
# A long exerciser run on both programs: bench/exerciser.sh [ACTIONS] [SEED]
# ACTIONS per program (default 10000); SEED drawn at random when not given, and printed, so
# that a failure can be replayed with the same seed. Uses the builds under build/ (or
# $KOR_BUILD), in a Wine environment of its own. The last line reads
#   exerciser: cnfkor N actions, K failures; kordrv N actions, K failures
# Port 502 of the remote stations needs root (or a network namespace of one's own).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${KOR_BUILD:-$root/build}
actions=${1:-10000}
seed=${2:-$(( (RANDOM << 15 | RANDOM) % 1000000000 ))}
echo "exerciser: seed $seed, $actions actions per program"
"$root/scripts/build" win64 win32 >/dev/null
unset WINEPREFIX
exec "$root/tests/exerciser/exerciser.sh" "$out" "$actions" "$seed" both
