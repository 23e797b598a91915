#!/usr/bin/env bash
# Runs each test program N times (default 20) as the environment has it and under the decimal-comma
# locale, and the same again with a CPU load beside it, and prints a table of runs and failures per test
# program. Exits 1 when any run failed. A test that passes or fails by the machine's load shows up here
# long before it blocks a landing.
#
#   scripts/flaky.sh [N] [REGEX]      REGEX picks test programs by their ctest name (all by default)
#   FLAKY_RESULTS=folder scripts/flaky.sh   keeps each program's counts there and skips those it holds
#
# Each failed run's output is kept in build/flaky/<program>.<pass>.<run>.log.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-20}
pattern=${2:-.}
if ! [[ "$runs" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: scripts/flaky.sh [N] [REGEX]   (N: runs of each program in each pass, default 20)" >&2
    exit 2
fi

scripts/setup.sh
if ! command -v stress-ng >/dev/null; then
    as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q \
        --no-install-recommends stress-ng
fi

build_dir=${BUILD_DIR:-build}
log_dir="$build_dir/flaky"
rm -rf "$log_dir"
mkdir -p "$log_dir"

mapfile -t programs < <(ctest --test-dir "$build_dir" -N -R "$pattern" | sed -n 's/^ *Test *#[0-9]*: //p')
if ((${#programs[@]} == 0)); then
    echo "No test program matches '$pattern'." >&2
    exit 2
fi

passes=("quiet" "quiet de_DE" "loaded" "loaded de_DE")
declare -A failures

load_pid=
stop_load() {
    if [ -n "$load_pid" ]; then
        kill "$load_pid" 2>/dev/null || true
        wait "$load_pid" 2>/dev/null || true
        load_pid=
    fi
}
trap stop_load EXIT

# FLAKY_RESULTS names a folder that keeps each finished program's counts, so a run stopped part way goes on
# where it was: a program with its counts there is not run again.
results=${FLAKY_RESULTS:-}
[ -z "$results" ] || mkdir -p "$results"

for program in "${programs[@]}"; do
    row="$results/$program.counts"
    if [ -n "$results" ] && [ -f "$row" ]; then
        read -r -a counts <"$row"
        for i in "${!passes[@]}"; do failures["$program|${passes[$i]}"]=${counts[$i]}; done
        echo "$program: kept from an earlier run (${counts[*]})"
        continue
    fi
    counts=()
    for pass in "${passes[@]}"; do
        stop_load
        if [[ "$pass" == loaded* ]]; then
            stress-ng --cpu 2 --quiet &
            load_pid=$!
        fi
        locale_env=()
        [[ "$pass" == *de_DE ]] && locale_env=(LC_ALL=de_DE.UTF-8)
        count=0
        for ((run = 1; run <= runs; ++run)); do
            out="$log_dir/$program.${pass// /_}.$run.log"
            if ! env "${locale_env[@]}" ctest --test-dir "$build_dir" --output-on-failure -R "^${program}\$" \
                >"$out" 2>&1; then
                count=$((count + 1))
            else
                rm -f "$out"
            fi
        done
        failures["$program|$pass"]=$count
        counts+=("$count")
        echo "$program, $pass: $count of $runs failed"
    done
    stop_load
    [ -z "$results" ] || echo "${counts[*]}" >"$row"
done

status=0
printf '\n%-48s' "test program ($runs runs a pass)"
for pass in "${passes[@]}"; do printf ' %13s' "$pass"; done
printf '\n'
for program in "${programs[@]}"; do
    printf '%-48s' "$program"
    for pass in "${passes[@]}"; do
        count=${failures["$program|$pass"]}
        ((count == 0)) || status=1
        printf ' %13s' "$count/$runs"
    done
    printf '\n'
done
if ((status)); then
    echo "Failed runs are kept in $log_dir."
else
    echo "No run failed."
fi
exit "$status"
