#!/usr/bin/env bash
# The whole-app figures, each beside its reference from the same run:
#   hall ready, headless, with a generated 500-book catalogue vs the shipped two books
#     (in process, bench_hall's BM_HallReady, and the velnor process to 3.5 s; peak memory);
#   drag frame and idle tick of the hall, 200 books vs 2 (bench_hall), timed and, where valgrind
#     is installed, in instructions;
#   idle CPU of the app in a window under Xvfb, the hall's countdown running
#     (only where Xvfb is installed: apt-get install xvfb).
# Run from the source tree after a release build (./velnor.sh bench builds one).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
build=${BUILD:-$source_dir/build/release}
source "$here/process_cpu.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The reference: two books, as the app first shipped, made the same way as the large ones.
python3 "$here/tools/make_catalogue.py" 2 "$work/books2" --covers "$build/assets/cover"
python3 "$here/tools/make_catalogue.py" 200 "$work/books200" --covers "$build/assets/cover"
python3 "$here/tools/make_catalogue.py" 500 "$work/books500" --covers "$build/assets/cover"

# FILTER CATALOGUE CATALOGUE: min / median / max over 5 rounds. Each round runs one process per
# catalogue, one after the other, so that both sides meet the same machine: on a shared host a
# process can land on a core that is slower for its whole life, which would otherwise skew one side.
hall() {
    python3 - "$build/bench/bench_hall" "$@" <<'PY'
import json, os, statistics, subprocess, sys
program, pattern, catalogues = sys.argv[1], sys.argv[2], sys.argv[3:]
runs = {}
for _ in range(5):
    for catalogue in catalogues:
        out = subprocess.run([program, "--benchmark_filter=" + pattern, "--benchmark_format=json"],
                             env=dict(os.environ, VELNOR_HALL_ASSETS=catalogue), capture_output=True,
                             text=True, check=True).stdout
        for b in json.loads(out)["benchmarks"]:
            runs.setdefault((os.path.basename(catalogue), b["run_name"]), []).append(b)
for (catalogue, name), rs in runs.items():
    t = sorted(r["real_time"] for r in rs)
    extra = " peak %.1f MB" % max(r["peak_MB"] for r in rs) if "peak_MB" in rs[0] else ""
    print("  %s %s min %.3g median %.3g max %.3g %s%s" % (catalogue, name, t[0], statistics.median(t), t[-1],
                                                      rs[0]["time_unit"], extra))
PY
}
echo "Hall ready (in process) and peak memory:"
hall BM_HallReady "$work/books2" "$work/books500"
echo "Idle tick and drag frame:"
hall 'BM_(IdleTick|DragFrame)$' "$work/books2" "$work/books200"
if command -v valgrind >/dev/null; then
    echo "Instructions per idle tick and per drag frame (callgrind, fixed frame counts):"
    for figure in BM_IdleTick/iterations:3000 BM_DragFrame/iterations:30; do
        for c in "$work/books2" "$work/books200"; do
            VELNOR_HALL_ASSETS=$c valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=/dev/null \
                "$build/bench/bench_hall" --benchmark_filter="^$figure\$" 2>&1 >/dev/null |
                awk -v c="$(basename "$c")" -v f="$figure" -F'[:/]' '/Collected/ {
                    gsub(/[ ,]/, "", $NF); split(f, p, "[/:]"); printf "  %s %s %.3g\n", c, p[1], $NF / p[3] }'
        done
    done
fi

echo "velnor --headless --seconds 3.5 (wall seconds, peak KB), 5 runs each:"
for c in "$work/books2" "$work/books500"; do
    for i in 1 2 3 4 5; do
        rm -rf "$work/data"
        /usr/bin/time -f "  $(basename "$c") %e s %M KB" "$build/app/velnor" --headless --data-dir "$work/data" \
            --assets "$c" --seconds 3.5 2>&1 | tail -1
    done
done

if ! command -v Xvfb >/dev/null; then
    echo "Idle CPU in a window: skipped (no Xvfb)"
    exit 0
fi
# A minute, as the process clock counts in hundredths of a second: 0.3 % of 20 s is six of them.
sample=60
echo "Idle CPU in a window under Xvfb, hall with its countdown, $sample s after a 5 s start:"
Xvfb :97 -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
sleep 1
for c in "$work/books2" "$work/books200"; do
    rm -rf "$work/data"
    DISPLAY=:97 "$build/app/velnor" --data-dir "$work/data" --assets "$c" --window 540x960 >/dev/null 2>&1 &
    app=$!
    sleep 5
    before=$(cpu_ns "$app")
    sleep $sample
    after=$(cpu_ns "$app")
    kill "$app"
    wait "$app" || true
    echo "  $(basename "$c") $(awk -v t=$((after - before)) -v s=$sample \
        'BEGIN {printf "%.3f %% of a core", 100 * t / 1e9 / s}')"
done
kill "$xvfb"
