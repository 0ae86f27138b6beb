#!/usr/bin/env bash
# Tests the cross-built Windows tkcell.exe under wine: the unit tests through
# CTest, then the end-to-end tests of the host build pointed at tkcell.exe.
#   tests/windows/test.sh HOST_BUILD_DIR WINDOWS_BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
host_build=$(cd "$1" && pwd)
windows_build=$(cd "$2" && pwd)

# One private wine prefix, prepared once and kept running for all tests:
# without a persistent server every test pays seconds of start-up.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
WINEPREFIX=$(mktemp -d /tmp/tkcell-wine-XXXXXX)
export WINEPREFIX
unset DISPLAY
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
wineserver -p
wineboot -i >/dev/null 2>&1
# tkcell must see COMSPEC as the tests set it, not as the prefix's registry has it.
wine reg delete 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' /v COMSPEC /f >/dev/null 2>&1

(cd "$root" && ctest --test-dir "$windows_build" --output-on-failure --timeout 300)

export TKCELL_WINDOWS_CMD=$WINEPREFIX/drive_c/windows/system32/cmd.exe
export TKCELL_DECOY_EXE=$windows_build/tests/decoy.exe
"$root/tests/e2e/run_against.sh" "$host_build/tests/e2e_tests" "$windows_build/tkcell.exe" wine
