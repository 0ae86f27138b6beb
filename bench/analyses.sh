#!/usr/bin/env bash
# Wall time and peak memory of the analyses on long generated series
# (bench/make_analysis_series: one small .x file per entry, a smooth law of
# the series' variable with scatter), one run each, by number of entries:
#   breaks      tkcell -q --breaks --expansion              (temperature, a kink at 175 K)
#   charge      tkcell -q --series charge --expansion
#   pictures    tkcell -q --series pressure --expansion --eos --svg --report
#   cli         tkcell -q --expansion                       (temperature)
#   python      Series(files, x).expansion() on the same series, in /usr/bin/python3
# and, for scale, tkcell -q --csv on the temperature series. Each run gets at
# most LIMIT_GIB of address space (default 8), so that a run whose memory
# grows with the square of the entries fails here instead of swapping the
# machine: such a run prints "over the limit".
#   bench/analyses.sh                    SIZES="1000 10000 100000" by default
#   SIZES="1000 10000" CASES="breaks python" bench/analyses.sh
set -euo pipefail
source "$(dirname "$0")/measure.sh"
sizes=${SIZES:-1000 10000 100000}
cases=${CASES:-csv cli breaks charge pictures python}
limit_kib=$((${LIMIT_GIB:-8} * 1024 * 1024))
python=/usr/bin/python3

# "seconds peak-KiB" of a command run in the current directory, or "over the limit"
timed_run() {
  local out status
  out=$(mktemp)
  status=0
  (ulimit -v "$limit_kib" && /usr/bin/time -f '%e %M' -o "$out" "$@" > /dev/null 2>&1) || status=$?
  if [ "$status" -ne 0 ] && [ "$status" -ne 3 ]; then
    echo "over the limit (status $status)"
  else
    tail -n 1 "$out"
  fi
  rm -f "$out"
}

# The module's run, timed inside Python from the Series to its expansion.
python_run() {
  PYTHONPATH=$bin/python "$python" - <<'PY'
import resource, sys, time
import tkcell
files, x = [], []
with open("series.buf", encoding="utf-8") as buffer:
    for line in buffer.readlines()[2:]:
        name, value = line.split()[:2]
        files.append(name)
        x.append(float(value))
start = time.perf_counter()
expansion = tkcell.Series(files, x).expansion()
seconds = time.perf_counter() - start
peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
print("%.2f %d %s" % (seconds, peak, "expansion" if expansion is not None else "no expansion"))
PY
}

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); address space per run at most ${LIMIT_GIB:-8} GiB"
printf '%-9s %8s %26s %14s\n' case entries "wall s, peak KiB" "per entry ms"
for entries in $sizes; do
  for variable in temperature pressure charge; do
    dir=$data/analysis-$variable-$entries
    [ -f "$dir/series.buf" ] || "$bin/make_analysis_series" "$dir" "$entries" "$variable"
  done
  for name in $cases; do
    case $name in
      csv) variable=temperature; command=("$bin/tkcell" -q --csv series.buf) ;;
      cli) variable=temperature; command=("$bin/tkcell" -q --expansion series.buf) ;;
      breaks) variable=temperature; command=("$bin/tkcell" -q --breaks --expansion series.buf) ;;
      charge) variable=charge; command=("$bin/tkcell" -q --series charge --expansion series.buf) ;;
      pictures)
        variable=pressure
        command=("$bin/tkcell" -q --series pressure --expansion --eos --svg --report series.buf)
        ;;
      python) variable=temperature ;;
      *) echo "no case $name" >&2; exit 2 ;;
    esac
    cd "$data/analysis-$variable-$entries"
    rm -f TK_*
    if [ "$name" = python ]; then
      figures=$( (ulimit -v "$limit_kib" && python_run) 2>/dev/null || echo "over the limit")
    else
      figures=$(timed_run "${command[@]}")
    fi
    per_entry=$(awk -v f="$figures" -v n="$entries" 'BEGIN { split(f, w, " "); if (w[1] + 0 == w[1] && w[2] + 0 == w[2]) printf "%.3f", w[1] * 1000 / n }')
    printf '%-9s %8s %26s %14s\n' "$name" "$entries" "$figures" "$per_entry"
  done
done
