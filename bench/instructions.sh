#!/usr/bin/env bash
# A deterministic speed figure: the instructions (valgrind's callgrind count)
# of a whole tkcell run over a small generated series, divided by those of the
# two greps that find the same lines. Fails when the ratio is above 3.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export LC_ALL=C
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" >/dev/null
bin=$root/build/bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin/make_series" "$work" 50 65536 7
cd "$work"

instructions() {  # command... ; prints the instruction count
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    awk '/Collected :/ { print $NF }'
}
tk=$(instructions "$bin/tkcell" < answers.txt)
grep_cell=$(instructions grep -m1 '^unit cell' x_*.x < /dev/null)
grep_mosaicity=$(instructions grep -m1 '^mosaicity' x_*.x < /dev/null)
greps=$((grep_cell + grep_mosaicity))
ratio=$(awk -v a="$tk" -v b="$greps" 'BEGIN { printf "%.2f", a / b }')
echo "instructions: tkcell $tk, two greps $greps, ratio $ratio (at most 3)"
awk -v r="$ratio" 'BEGIN { exit !(r <= 3) }'
