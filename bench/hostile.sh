#!/usr/bin/env bash
# Memory and time of batch runs on hostile text files of up to 64 MiB: the
# bound is a peak resident memory below 2 x the file's size + 16 MiB, and
# time in proportion to the size (a CIF of a million blocks whose first has
# the cell under 2 s).
#   bench/hostile.sh          (RUNS=5 for fewer repetitions)
set -euo pipefail
source "$(dirname "$0")/measure.sh"
runs=${RUNS:-3}

dir=$data/hostile
mkdir -p "$dir"
cd "$dir"
mib=$((1024 * 1024))
[ -f feeds.LP ] || head -c $((64 * mib - 1)) /dev/zero | tr '\0' '\n' > feeds.LP
[ -f continued.res ] ||
  { printf 'TITL c\nCELL 0.71 10 20 30 90 90 90 =\n'; yes ' 1 =' | head -c $((63 * mib)); echo; } > continued.res
[ -f loop.cif ] || {
  printf 'data_x\n_cell_length_a 10\n_cell_length_b 20\n_cell_length_c 30\n'
  printf '_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\nloop_\n_refln_index_h\n'
  yes '1' | head -c $((63 * mib))
} > loop.cif
[ -f blocks.cif ] || {
  printf 'data_first\n_cell_length_a 10\n_cell_length_b 20\n_cell_length_c 30\n'
  printf '_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n'
  seq -f 'data_b%.0f' 1 1000000
} > blocks.cif

echo "one-entry batch runs on hostile files (median, min-max in ms; peak; bound 2 x size + 16 MiB):"
for file in feeds.LP continued.res loop.cif blocks.cif; do
  printf 'hostile %s\nsecond\n%s 100\n' "$file" "$file" > "$file.buf"
  size=$(stat -c %s "$file")
  read -r median low high <<<"$(measure "$bin/tkcell -q --csv $file.buf")"
  peak=$("$bin/peak_rss" /dev/null "$bin/tkcell" -q --csv "$file.buf" || true)
  printf '  %-14s %9s bytes: %9s (%s-%s), peak %7s KiB, bound %7s KiB\n' "$file" "$size" \
    "$median" "$low" "$high" "$peak" "$(((2 * size + 16 * mib) / 1024))"
done
