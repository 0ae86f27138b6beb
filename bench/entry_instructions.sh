#!/usr/bin/env bash
# The instructions an entry costs the dialogue's run (valgrind's callgrind
# count, which the machine's load does not move): a run over 100 files of
# 64 KiB less a run over the first 50, divided by 50, for each tkcell binary
# given (builds of other commits, to find where the cost of an entry grew),
# beside the two greps' instructions an entry over the same files.
#   bench/entry_instructions.sh [TKCELL_BINARY...]    (default: build/bench/tkcell)
#   PROFILE=DIR also keeps each binary's callgrind profile of the 100 entries in DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export LC_ALL=C
cmake --preset bench >/dev/null
cmake --build --preset bench -j 8 --target make_series tkcell >/dev/null
bin=$root/build/bench
[ $# -gt 0 ] || set -- "$bin/tkcell"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin/make_series" "$work" 100 65536 7
cd "$work"
head -n 52 series.buf > half.buf
{ echo half.buf; tail -n +2 answers.txt; } > half-answers.txt

instructions() {  # output-file command... ; prints the instruction count
  local out=$1
  shift
  valgrind --tool=callgrind --callgrind-out-file="$out" "$@" 2>&1 >/dev/null |
    awk '/Collected :/ { print $NF }'
}
greps() {  # files...: both greps' instructions
  local cell mosaicity
  cell=$(instructions /dev/null grep -m1 '^unit cell' "$@" < /dev/null)
  mosaicity=$(instructions /dev/null grep -m1 '^mosaicity' "$@" < /dev/null)
  echo $((cell + mosaicity))
}
all=(x_*.x)
grep_per_entry=$((($(greps "${all[@]}") - $(greps "${all[@]:0:50}")) / 50))
printf '%-60s %12s %12s %10s %8s\n' binary "50 entries" "100 entries" "per entry" "/grep"
n=0
for program in "$@"; do
  n=$((n + 1))
  profile=/dev/null
  [ -z "${PROFILE:-}" ] || { mkdir -p "$PROFILE" && profile=$PROFILE/callgrind.$n; }
  half=$(instructions /dev/null "$program" < half-answers.txt)
  whole=$(instructions "$profile" "$program" < answers.txt)
  per_entry=$(((whole - half) / 50))
  printf '%-60s %12s %12s %10s %8s\n' "$program" "$half" "$whole" "$per_entry" \
    "$(awk -v a="$per_entry" -v b="$grep_per_entry" 'BEGIN { printf "%.2f", a / b }')"
done
echo "two greps: $grep_per_entry instructions an entry"
