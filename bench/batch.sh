#!/usr/bin/env bash
# The batch run against the dialogue over the same generated series, and what
# --csv adds: the three commands measured side by side in one run.
#   bench/batch.sh          (RUNS=5 for fewer repetitions)
set -euo pipefail
source "$(dirname "$0")/measure.sh"

printf '%-18s %22s %22s %22s %11s %11s\n' shape dialogue batch "batch --csv" batch/dlg csv/batch
for shape in "2000 65536" "200 1048576" "20 10485760"; do
  set -- $shape
  dir=$data/shape-$1x$2
  series "$dir" "$1" "$2"
  cd "$dir"
  read -r d_median d_min d_max <<<"$(measure "$bin/tkcell < answers.txt > /dev/null")"
  read -r b_median b_min b_max <<<"$(measure "$bin/tkcell -q series.buf")"
  read -r c_median c_min c_max <<<"$(measure "$bin/tkcell -q --csv series.buf")"
  printf '%-18s %8s (%5s-%5s) %8s (%5s-%5s) %8s (%5s-%5s) %11s %11s\n' \
    "$1 x $(($2 / 1024)) KiB" "$d_median" "$d_min" "$d_max" "$b_median" "$b_min" "$b_max" \
    "$c_median" "$c_min" "$c_max" "$(divide "$b_median" "$d_median")" "$(divide "$c_median" "$b_median")"
done
