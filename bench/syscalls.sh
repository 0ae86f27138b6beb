#!/usr/bin/env bash
# System calls per entry of the dialogue's run (strace -c -f), by name: the
# counts of a run over the 2,000 files of 64 KiB of bench/run.sh less those
# of a run over their first 1,000, divided by 1,000, so the fixed cost of a
# run (start, the nine files) drops out. Also the run's whole count.
#   bench/syscalls.sh [TKCELL_BINARY]
set -euo pipefail
source "$(dirname "$0")/measure.sh"
command -v strace >/dev/null || { echo "strace is missing (tools/dependencies.sh bench)" >&2; exit 1; }
program=${1:-$bin/tkcell}
dir=$data/shape-2000x65536
series "$dir" 2000 65536
cd "$dir"
# The first 1,000 entries: the title lines and 1,000 entry lines.
head -n 1002 series.buf > half.buf
printf 'half.buf\n' > half-answers.txt
tail -n +2 answers.txt >> half-answers.txt

counts() {  # answers file; prints "name calls" per system call
  local out
  out=$(mktemp)
  strace -f -c -o "$out" "$program" < "$1" > /dev/null
  # Columns: % time, seconds, usecs/call, calls, [errors], syscall.
  awk '$4 ~ /^[0-9]+$/ && $NF ~ /^[a-z_0-9]+$/ && $NF != "total" { print $NF, $4 }' "$out" |
    sort -u -k1,1
  rm -f "$out"
}
counts answers.txt > "$dir/calls-2000.txt"
counts half-answers.txt > "$dir/calls-1000.txt"
join -a 1 -e 0 -o 0,1.2,2.2 "$dir/calls-2000.txt" "$dir/calls-1000.txt" |
  awk '{ per = ($2 - $3) / 1000; total += $2; if (per > 0) { printf "  %-12s %6.2f per entry\n", $1, per; sum += per } }
       END { printf "  %-12s %6.2f per entry; %d calls in the whole run of 2,000 entries\n", "all", sum, total }'
