#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time over its seed
# corpus (fuzz/corpus/<target>/), a few targets at a time, and prints the
# executions of each. New inputs go to BUILD/work/<target>/, never into the
# repository; a crash leaves its input in BUILD/findings/ and fails the run.
#
#   scripts/fuzz.sh [SECONDS_EACH] [PARALLEL] [BUILD]    default: 30 2 build/fuzz
#
# Keep a crash's input: copy it into fuzz/corpus/<target>/ once it is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
parallel=${2:-2}
build=${3:-build/fuzz}
mkdir -p "$build/work" "$build/findings" "$build/logs"

run_one() { # target name
    local name=$1 build=$2 seconds=$3
    mkdir -p "$build/work/$name"
    # Leak checks stay on; a target that reads a file may take a while on a
    # large one, hence the generous per-input time-out.
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=65536 \
        -print_final_stats=1 -artifact_prefix="$build/findings/$name-" \
        "$build/work/$name" "fuzz/corpus/$name" >"$build/logs/$name.log" 2>&1
    local status=$?
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/logs/$name.log")
    if [ $status -eq 0 ]; then
        printf '%-16s %12s executions\n' "$name" "${runs:-?}"
    else
        printf '%-16s FAILED (status %d), see %s\n' "$name" "$status" "$build/logs/$name.log"
        grep -m 3 -E 'ERROR|SUMMARY|runtime error' "$build/logs/$name.log" | sed 's/^/    /'
    fi
    return $status
}
export -f run_one

targets=$(cd fuzz/corpus && ls)
printf '%s\n' $targets | xargs -P "$parallel" -I{} bash -c 'run_one "$@"' _ {} "$build" "$seconds"
