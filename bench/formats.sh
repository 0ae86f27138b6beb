#!/usr/bin/env bash
# Batch runs over the other programs' files: header-only reading of 1 GiB
# XDS_ASCII.HKL and MTZ files against 1 MiB ones, and a series of 2,000
# CORRECT.LP files of 100 KB against the read floor (bench/read_loop).
#   bench/formats.sh          (RUNS=5 for fewer repetitions)
set -euo pipefail
source "$(dirname "$0")/measure.sh"

echo "one-entry batch runs (median, min-max in ms):"
for kind in xds_ascii mtz; do
  for size in 1048576 1073741824; do
    dir=$data/$kind-$size
    if [ ! -f "$dir/series.buf" ]; then
      mkdir -p "$dir"
      "$bin/make_format_files" "$kind" "$dir/file" "$size"
      printf 'one %s file\nsecond\nfile 100\n' "$kind" > "$dir/series.buf"
    fi
    cd "$dir"
    read -r median low high <<<"$(measure "$bin/tkcell -q series.buf")"
    printf '  %-10s %10s bytes: %8s (%5s-%5s), peak %s KiB\n' "$kind" "$(stat -c %s file)" \
      "$median" "$low" "$high" "$("$bin/peak_rss" /dev/null "$bin/tkcell" -q series.buf)"
  done
done
echo

dir=$data/correct-2000
if [ ! -f "$dir/series.buf" ]; then
  rm -rf "$dir"
  "$bin/make_format_files" correct "$dir" 2000 102400
fi
cd "$dir"
read -r tk tk_low tk_high <<<"$(measure "$bin/tkcell -q series.buf")"
read -r floor floor_low floor_high <<<"$(measure "$bin/read_loop CORRECT_*.LP")"
printf '2000 CORRECT.LP of 100 KB: tkcell %s (%s-%s), read loop %s (%s-%s), ratio %s\n' \
  "$tk" "$tk_low" "$tk_high" "$floor" "$floor_low" "$floor_high" "$(divide "$tk" "$floor")"
