#!/bin/sh
# The string check refuses a main window whose form repeats an access key: the fixture's
# English form takes the menu bar's T, its French form gives A to two buttons. The check must
# fail and name exactly these two clashes ("&&" is a literal ampersand, not a key).
here=$(cd "$(dirname "$0")" && pwd)
out=$("$here/../../scripts/check-strings" "$here/clash/cnfkor")
rc=$?
echo "$out"
[ $rc -eq 1 ] || { echo "check_access_keys: exit code $rc, 1 expected"; exit 1; }
echo "$out" | grep -q 'access key T of "Delete &this" in IDD_PROPERTIES takes the menu bar.s "&Test"' ||
  { echo "check_access_keys: the menu-bar clash was not reported"; exit 1; }
echo "$out" | grep -q 'access key A of "Supprimer &aussi" in IDD_PROPERTIES repeats "&Ajouter"' ||
  { echo "check_access_keys: the repeated form key was not reported"; exit 1; }
[ "$(echo "$out" | grep -c 'access key')" -eq 2 ] ||
  { echo "check_access_keys: other clashes reported"; exit 1; }
echo "check_access_keys: both clashes found"
