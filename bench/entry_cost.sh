#!/usr/bin/env bash
# The cost of an entry on the 2,000 files of 64 KiB of bench/run.sh:
# 1. system calls per entry of the dialogue's run (strace -c -f), by name: the
#    counts of a run over all 2,000 files less those of a run over the first
#    1,000, divided by 1,000, so the fixed cost of a run (start, the nine
#    files) drops out;
# 2. the run against the two greps, timed in pairs (tkcell, then the greps,
#    PAIRS times, page cache warm): the median of the pairs' ratios, which a
#    shared machine's load moves less than a ratio of two separate medians;
#    and the same for the CPU time (user + system) of each.
#   bench/entry_cost.sh [TKCELL_BINARY]      PAIRS=31 by default
set -euo pipefail
source "$(dirname "$0")/measure.sh"
for tool in strace perf; do
  command -v $tool >/dev/null || { echo "$tool is missing (tools/dependencies.sh bench)" >&2; exit 1; }
done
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
  awk '{ per = ($2 - $3) / 1000; total += $2; if (per >= 0.005) { printf "  %-12s %6.2f per entry\n", $1, per; sum += per } }
       END { printf "  %-12s %6.2f per entry; %d calls in the whole run of 2,000 entries\n", "all", sum, total }'

pairs=${PAIRS:-31}
greps="grep -m1 '^unit cell' x_*.x > /dev/null; grep -m1 '^mosaicity' x_*.x > /dev/null; true"
run_tk="'$program' < answers.txt > /dev/null"
# wall and CPU microseconds of one shell command: "wall cpu" (the CPU time of
# the command and its children, from perf stat's task clock)
timed() {
  local start end out
  out=$(mktemp)
  start=$(date +%s%N)
  perf stat -x, -e task-clock -o "$out" bash -c "$1" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  echo "$(((end - start) / 1000)) $(awk -F, '/task-clock/ { printf "%d", $1 * 1000 }' "$out")"
  rm -f "$out"
}
bash -c "$run_tk"; bash -c "$greps"  # warm the page cache
for ((i = 0; i < pairs; i++)); do
  read -r tk_wall tk_cpu <<<"$(timed "$run_tk")"
  read -r grep_wall grep_cpu <<<"$(timed "$greps")"
  echo "$tk_wall $grep_wall $tk_cpu $grep_cpu"
done | awk '{ wall[NR] = $1 / $2; tw[NR] = $1; gw[NR] = $2; if ($4 > 0) { cpu[++n] = $3 / $4 } }
  function median(a, count,   i, j, t) {
    for (i = 1; i <= count; i++) for (j = i + 1; j <= count; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return count % 2 ? a[(count + 1) / 2] : (a[count / 2] + a[count / 2 + 1]) / 2
  }
  END {
    printf "  %d pairs: tkcell %.1f ms, two greps %.1f ms (medians)\n", NR, median(tw, NR) / 1000, median(gw, NR) / 1000
    printf "  tkcell/grep, median of the pairs: wall %.2f, CPU %.2f\n", median(wall, NR), median(cpu, n)
  }'
