#!/usr/bin/env bash
# The installer under Wine, in a prefix of its own (with its own display and server): a
# silent install, the checks of tests/e2e/install_e2e_test.cpp from inside the prefix, a
# silent uninstall, the checks again, and the configuration seeded before the install left
# exactly as it was.
#   install_test.sh BUILD CHECKS_EXE SIM_DIR
#     BUILD: the build folder holding win32/ and win64/ (the package is made in BUILD/dist)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$1 checks=$2 sim=$3
work=$build/install-test
cd "$root"

KOR_BUILD=$build scripts/package >/dev/null
setup=$build/dist/KorSetup.exe

# A prefix of its own, made anew so that nothing of an earlier install is left.
scripts/wine-env stop "$work/wine" >/dev/null 2>&1 || true
rm -rf "$work"
mkdir -p "$work"
trap 'scripts/wine-env stop "$work/wine" >/dev/null 2>&1' EXIT
trap 'exit 130' INT TERM
scripts/wine-env start "$work/wine" >/dev/null
# shellcheck disable=SC1091
. "$work/wine/env.sh"

# A configuration the uninstall must keep, test options included (the tool writes those back
# when it closes, with the values it read).
reg=$work/seed.reg
{
  echo 'Windows Registry Editor Version 5.00'
  echo
  echo '[HKEY_LOCAL_MACHINE\Software\Orvanta\CNFKOR\Localhost1]'
  printf '"Velt"=dword:00000501\n"Adapter"=dword:00000000\n"IpFixed"=dword:00000000\n"AdapterName"=""\n\n'
  echo '[HKEY_LOCAL_MACHINE\Software\Orvanta\CNFKOR\Connections1]'
  printf '"Number"=dword:00000001\n"Id00"="PLC1"\n"NoDyn00"=dword:00000000\n"UseDNS00"=dword:00000000\n'
  printf '"Velt00"=dword:00000601\n"Ip00"="127.0.0.2"\n\n'
  printf '[HKEY_LOCAL_MACHINE\\Software\\Orvanta\\CNFKOR\\Mirror]\n"Count"=dword:00000002\n"Size"=dword:00000080\n"Timeout"=dword:00000002\n\n'
  printf '[HKEY_LOCAL_MACHINE\\Software\\Orvanta\\CNFKOR\\Ping]\n"Count"=dword:00000002\n"Size"=dword:00000080\n"Timeout"=dword:00000002\n'
} >"$reg"
wine reg import "$(winepath -w "$reg")" /reg:64 >/dev/null 2>&1
dump() { wine reg query 'HKLM\Software\Orvanta\CNFKOR' /s /reg:64 2>/dev/null | tr -d '\r' | sort; }
before=$(dump)
[ -n "$before" ] || { echo "install_test: the configuration could not be seeded" >&2; exit 1; }

echo "install_test: silent install of $setup"
wine "$setup" /S
status=0
wine "$checks" --gtest_brief=1 --gtest_filter='Installed.*' --sim="$sim" || status=1

echo "install_test: silent uninstall"
uninstaller="$(winepath -u 'C:\Program Files\Orvanta\KOR\Uninstall.exe')"
wine "$uninstaller" /S
# The uninstaller runs from a copy of itself in the temporary folder and returns at once:
# wait until it has removed its own file and the uninstall entry.
for _ in $(seq 1 120); do
  if [ ! -e "$uninstaller" ] &&
     ! wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KOR' /reg:64 >/dev/null 2>&1; then
    break
  fi
  sleep 0.5
done
wine "$checks" --gtest_brief=1 --gtest_filter='Uninstalled.*' || status=1

after=$(dump)
if [ "$before" != "$after" ]; then
  echo "install_test: the configuration changed:" >&2
  diff <(echo "$before") <(echo "$after") >&2 || true
  status=1
else
  echo "install_test: the configuration is as it was before the install"
fi
[ $status -eq 0 ] && echo "install_test: passed" || echo "install_test: FAILED" >&2
exit $status
