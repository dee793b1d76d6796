#!/usr/bin/env bash
# The README's run command as a user without a display meets it: standard input not a
# terminal, so it takes its tour. Checked: exit code 0, every picture it names exists, the last
# one is the contact sheet of at least 800x600, CnfKor is where the monitor looks for it, and
# nothing of its Wine session is left.
#   run_tour_test.sh BUILD
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
log=$build/run-tour-test.log
KOR_BUILD=$build "$root/scripts/run" </dev/null >"$log" 2>&1
code=$?
cat "$log"
status=0
fail() { echo "run_tour_test: $*" >&2; status=1; }
[ $code -eq 0 ] || fail "scripts/run ended with $code"
mapfile -t pictures < <(sed -n 's/^run: picture: //p' "$log")
[ ${#pictures[@]} -ge 8 ] || fail "expected 7 pictures and the contact sheet, got ${#pictures[@]}"
for p in "${pictures[@]}"; do
  [ -s "$p" ] || fail "missing picture $p"
done
if [ ${#pictures[@]} -gt 0 ]; then
  sheet=${pictures[-1]}
  case "$sheet" in *contact-sheet.png) ;; *) fail "the last picture is not the contact sheet: $sheet" ;; esac
  read -r w h < <(identify -format '%w %h\n' "$sheet" 2>/dev/null || echo "0 0")
  { [ "$w" -ge 800 ] && [ "$h" -ge 600 ]; } || fail "contact sheet is ${w}x${h}, not at least 800x600"
fi
# CnfKor where the monitor's "Configure VELT - IP addresses" looks for it (the 32-bit system
# folder of the 64-bit prefix), as the installer puts it, and the same program as built.
placed=$build/run/prefix/drive_c/windows/syswow64/CnfKor.exe
cmp -s "$placed" "$build/win32/cnfkor/CnfKor.exe" || fail "CnfKor.exe is not where the monitor looks for it: $placed"
# Nothing of the run's Wine session is left: no process runs with its prefix.
sleep 1
left=$(grep -lsz "^WINEPREFIX=$build/run/prefix\$" /proc/[0-9]*/environ 2>/dev/null || true)
[ -z "$left" ] || fail "processes of the run are left: $(echo "$left" | tr '\n' ' ')"
[ $status -eq 0 ] && echo "run_tour_test: passed"
exit $status
