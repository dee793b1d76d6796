#!/usr/bin/env bash
# Start-up benchmark: time from process creation to a visible main window of CnfKor, with 9
# profiles of 64 remote hosts each and with 9 profiles of one host, against a bare Win32
# window program, under the same Wine in one run (the three are started in turn). The last
# line gives the ratios of the medians; the lines before it time the editor's profile switch
# and Save of a 64-host profile in the same run:
#   startup: 9x64 / 9x1 = R1x, 9x1 / bare = R2x
#
#   bench/startup.sh [RUNS]        (default 10 starts of each)
#
# Builds CnfKor (in the win32 build of scripts/build) and the small programs of bench/win/,
# times CnfKor stripped as scripts/package ships it, uses a Wine environment of its own
# under $KOR_BUILD/bench-startup and ends it afterwards.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KOR_BUILD:-$root/build}
out=$build/bench-startup
runs=${1:-10}
cd "$root"

if [ ! -f "$build/win32/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build/win32" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-w64-mingw32.cmake" >/dev/null
fi
cmake --build "$build/win32" --target CnfKor >/dev/null
mkdir -p "$out"
cxx=i686-w64-mingw32-g++-posix
flags=(-O2 -std=c++17 -Wall -Wextra -Werror -static -static-libgcc -static-libstdc++)
# CnfKor as it ships: without its debugging information (scripts/package strips it too),
# which Wine would otherwise read in at every start.
i686-w64-mingw32-strip -o "$out/CnfKor.exe" "$build/win32/cnfkor/CnfKor.exe"
"$cxx" "${flags[@]}" -mwindows -o "$out/bare_window.exe" bench/win/bare_window.cpp
"$cxx" "${flags[@]}" -o "$out/startup_timer.exe" bench/win/startup_timer.cpp
"$cxx" "${flags[@]}" -o "$out/editor_timer.exe" bench/win/editor_timer.cpp

trap 'scripts/wine-env stop "$out/wine" >/dev/null' EXIT
trap 'exit 130' INT TERM
scripts/wine-env start "$out/wine" >/dev/null
# shellcheck disable=SC1091
. "$out/wine/env.sh"

echo "startup: CnfKor with 9 profiles of 64 and of 1 remote host, a bare window; $runs starts of each"
echo "startup: Wine $(wine --version), display $DISPLAY"

cnfkor=$(winepath -w "$out/CnfKor.exe")
bare=$(winepath -w "$out/bare_window.exe")
log=$out/startup.log
wine "$out/startup_timer.exe" "$runs" "$cnfkor" OVCnfKorClass 64 CnfKor-9x64 \
  "$cnfkor" OVCnfKorClass 1 CnfKor-9x1 "$bare" KorBenchBareWindow -1 bare-window | tr -d '\r' | tee "$log"
# The editor on the 9x64 configuration: profile switch and Save of a 64-host profile.
wine "$out/startup_timer.exe" 2 "$cnfkor" OVCnfKorClass 64 setup-9x64 >/dev/null
wine "$out/editor_timer.exe" "$runs" "$cnfkor" | tr -d '\r'
median() { awk -v l="$1" '$1 == "median" && $2 == l { print $3 }' "$log"; }
m64=$(median CnfKor-9x64); m1=$(median CnfKor-9x1); mb=$(median bare-window)
awk -v a="$m64" -v b="$m1" -v c="$mb" \
  'BEGIN { printf "startup: 9x64 / 9x1 = %.2fx, 9x1 / bare = %.2fx\n", a / b, b / c }'
