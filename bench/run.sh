#!/usr/bin/env bash
# The speed and memory benchmark: a whole tkcell run over generated .x series
# against two greps that find the same lines, a plain read loop (the floor)
# and cat, side by side in one run. Prints medians, spreads, the ratios and
# tkcell's peak resident memory.
#   bench/run.sh            all shapes (needs about 2 GB of disk in bench/data)
#   RUNS=5 bench/run.sh     fewer repetitions
set -euo pipefail
source "$(dirname "$0")/measure.sh"

echo "machine: $(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "repetitions: $runs (median, min-max in ms; files in the page cache)"
echo
printf '%-18s %22s %22s %22s %22s %9s %9s %9s\n' shape tkcell "two greps" "read loop" cat tk/grep tk/read "peak KiB"
for shape in "2000 65536" "200 1048576" "20 10485760"; do
  set -- $shape
  dir=$data/shape-$1x$2
  series "$dir" "$1" "$2"
  cd "$dir"
  tk=$(measure "$bin/tkcell < answers.txt > /dev/null")
  grep2=$(measure "grep -m1 '^unit cell' x_*.x > /dev/null; grep -m1 '^mosaicity' x_*.x > /dev/null; true")
  floor=$(measure "$bin/read_loop x_*.x")
  cats=$(measure "cat x_*.x > /dev/null")
  peak=$("$bin/peak_rss" answers.txt "$bin/tkcell")
  read -r tk_median tk_min tk_max <<<"$tk"
  read -r grep_median grep_min grep_max <<<"$grep2"
  read -r read_median read_min read_max <<<"$floor"
  read -r cat_median cat_min cat_max <<<"$cats"
  printf '%-18s %8s (%5s-%5s) %8s (%5s-%5s) %8s (%5s-%5s) %8s (%5s-%5s) %9s %9s %9s\n' \
    "$1 x $(($2 / 1024)) KiB" "$tk_median" "$tk_min" "$tk_max" "$grep_median" "$grep_min" "$grep_max" \
    "$read_median" "$read_min" "$read_max" "$cat_median" "$cat_min" "$cat_max" \
    "$(divide "$tk_median" "$grep_median")" "$(divide "$tk_median" "$read_median")" "$peak"
done
echo

echo "peak memory against file size and entry count (KiB):"
dir=$data/one-1GiB
series "$dir" 1 1073741824
(cd "$dir" && printf '  one .x file of 1 GiB:   %s (run %s ms)\n' "$("$bin/peak_rss" answers.txt "$bin/tkcell")" \
  "$(RUNS=3 measure "$bin/tkcell < answers.txt > /dev/null" | cut -d' ' -f1)")
for entries in 20 2000; do
  dir=$data/count-$entries
  series "$dir" "$entries" 65536
  (cd "$dir" && printf '  %5d entries of 64 KiB: %s\n' "$entries" "$("$bin/peak_rss" answers.txt "$bin/tkcell")")
done
echo

echo "cost against the number of entries (small .x files, 100 distinct):"
for entries in 10000 100000 1000000; do
  dir=$data/entries-$entries
  series "$dir" "$entries" 4096 100
  cd "$dir"
  t=$(RUNS=3 measure "$bin/tkcell < answers.txt > /dev/null" | cut -d' ' -f1)
  printf '  %8d entries: %9s ms, %6s us per entry, peak %s KiB\n' "$entries" "$t" \
    "$(divide "$t" "$((entries / 1000))")" "$("$bin/peak_rss" answers.txt "$bin/tkcell")"
done
