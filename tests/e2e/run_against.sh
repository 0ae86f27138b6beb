#!/usr/bin/env bash
# Runs the end-to-end tests against a given tkcell binary.
#   run_against.sh E2E_TESTS BINARY [EMULATOR]
# EMULATOR is empty for a native binary, `wine` for the Windows tkcell.exe.
# TKCELL_TEST_FILTER chooses tests (a GoogleTest filter); TKCELL_EXAMPLES
# points them at an installed copy of the example series.
set -euo pipefail
e2e_tests=$1
binary=$2
emulator=${3:-}

export TKCELL_BINARY=$binary
export TKCELL_EMULATOR=$emulator
filter=${TKCELL_TEST_FILTER:-*}
if [ -n "$emulator" ] && [ "$filter" = '*' ]; then
  filter='-Terminal.*'  # the pseudo-terminal test is about the native binary
fi
exec "$e2e_tests" --gtest_filter="$filter" --gtest_brief=1
