#!/usr/bin/env bash
# The installer under Wine, in a prefix of its own (with its own display and server), checked
# from inside the prefix by tests/e2e/install_e2e_test.cpp: a silent install; a silent install
# and uninstall refused while a KOR program runs; an uninstall that cannot remove a file; the
# interactive pages in English and French; an upgrade over an older install; a silent
# uninstall; an install in a chosen folder and the upgrade that finds it again; and the
# configuration seeded before the first install left exactly as it was.
#   install_test.sh BUILD CHECKS_EXE SIM_DIR [SCREENSHOTS_DIR]
#     BUILD: the build folder holding win32/ and win64/ (the package is made in BUILD/dist)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$1 checks=$2 sim=$3 shots=${4:-$1/install-test/screenshots}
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

mkdir -p "$shots"
status=0
check() { # FILTER [more options]
  local filter=$1; shift
  wine "$checks" --gtest_brief=1 --gtest_filter="$filter" --sim="$sim" \
    --dist="$build/dist" --screenshots="$shots" "$@" || status=1
}
entry='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KOR'
# Silent uninstall from FOLDER (a Windows path). The uninstaller runs from a copy of itself in
# the temporary folder and returns at once: wait until it has removed its own file and the
# uninstall entry.
uninstall() {
  local uninstaller
  uninstaller="$(winepath -u "$1\Uninstall.exe")"
  wine "$uninstaller" /S || { echo "install_test: the uninstall failed ($?)" >&2; status=1; return 0; }
  for _ in $(seq 1 120); do
    if [ ! -e "$uninstaller" ] && ! wine reg query "$entry" /reg:64 >/dev/null 2>&1; then
      return 0
    fi
    sleep 0.5
  done
}

echo "install_test: silent install of $setup"
wine "$setup" /S || { echo "install_test: the install failed ($?)" >&2; status=1; }
check 'Installed.*:Programs/Running.*'
check 'Languages/Interactive.*'

echo "install_test: upgrade over an older install"
wine reg add "$entry" /v DisplayVersion /d 0.0.0.1 /f /reg:64 >/dev/null 2>&1
echo "an older monitor" >"$(winepath -u 'C:\Program Files\Orvanta\KOR\KorDrv.exe')"
wine "$setup" /S || { echo "install_test: the upgrade failed ($?)" >&2; status=1; }
check 'Installed.FilesShortcutAndUninstallEntry'

echo "install_test: silent uninstall"
uninstall 'C:\Program Files\Orvanta\KOR'
check 'Uninstalled.*'

echo "install_test: install in a chosen folder, then an upgrade that finds it"
chosen='C:\KorChosen'
wine "$setup" /S "/D=$chosen" || { echo "install_test: the install failed ($?)" >&2; status=1; }
wine "$setup" /S || { echo "install_test: the upgrade failed ($?)" >&2; status=1; }
check 'Installed.FilesShortcutAndUninstallEntry' "--folder=$chosen"
[ ! -e "$(winepath -u 'C:\Program Files\Orvanta\KOR\KorDrv.exe')" ] ||
  { echo "install_test: the upgrade installed in the usual folder too" >&2; status=1; }
uninstall "$chosen"
check 'Uninstalled.*' "--folder=$chosen"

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
