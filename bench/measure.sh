# Sourced by the benchmark scripts: builds the benchmark programs, and gives
# the timing, the ratios and the generated series they share.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
data=${TKCELL_BENCH_DATA:-$root/bench/data}
runs=${RUNS:-10}
export LC_ALL=C

cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" >/dev/null
bin=$root/build/bench

# median and spread (min-max) in ms of a shell command, run in the current directory
measure() {
  local command=$1
  if command -v hyperfine >/dev/null 2>&1; then
    local csv
    csv=$(mktemp)
    hyperfine --style none --warmup 2 --runs "$runs" --export-csv "$csv" "$command" >/dev/null
    awk -F, 'NR == 2 { printf "%.1f %.1f %.1f\n", $4 * 1000, $7 * 1000, $8 * 1000 }' "$csv"
    rm -f "$csv"
  else
    local times=() i start end
    bash -c "$command" >/dev/null 2>&1 || true
    for ((i = 0; i < runs; i++)); do
      start=$(date +%s%N)
      bash -c "$command" >/dev/null 2>&1 || true
      end=$(date +%s%N)
      times+=($(((end - start) / 1000)))
    done
    printf '%s\n' "${times[@]}" | sort -n |
      awk '{ t[NR] = $1 } END { printf "%.1f %.1f %.1f\n", t[int((NR + 1) / 2)] / 1000, t[1] / 1000, t[NR] / 1000 }'
  fi
}

divide() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

series() {  # directory entries bytes-per-file [distinct files]
  if [ ! -f "$1/answers.txt" ]; then
    rm -rf "$1"
    "$bin/make_series" "$1" "$2" "$3" 1 "${4:-$2}"
  fi
}

