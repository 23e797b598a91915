#!/usr/bin/env bash
# Sets everything up, builds, and runs every benchmark three times, one after the other. Each benchmark
# measures its own baseline in the same run and prints it beside its figures; three runs show how far the
# figures move on this machine. A benchmark that fails does not stop the others; the script then fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build_dir=${BUILD_DIR:-build}
runs=3

# Fewer rounds than the benchmark's own default where three runs make up for it. The whole takes about an
# hour and a half: the data log's 24 hours of samples at link speed are about 25 minutes a run, the idle
# window's a minute of the window and a minute of its floor.
declare -A quick_options=(
    [bench_link_throughput]="--rounds 3"
)

shopt -s nullglob
benchmarks=()
for program in "$build_dir"/bin/bench_*; do
    [ -f "$program" ] && [ -x "$program" ] && benchmarks+=("$program")
done
if ((${#benchmarks[@]} == 0)); then
    echo "No benchmarks in $build_dir/bin" >&2
    exit 1
fi

status=0
for program in "${benchmarks[@]}"; do
    name=$(basename "$program")
    read -r -a options <<<"${quick_options[$name]-}"
    for ((run = 1; run <= runs; run++)); do
        echo
        echo "=== $name${options[*]+ ${options[*]}}: run $run of $runs ==="
        "$program" "${options[@]}" || {
            echo "$name failed (exit status $?)"
            status=1
        }
    done
done
exit "$status"
