#!/usr/bin/env bash
# The whole-app figures, each beside its reference from the same run:
#   hall ready, headless, with a generated 500-book catalogue vs the shipped two books
#     (in process, bench_hall's BM_HallReady, and the velnor process to 3.5 s; peak memory);
#   drag frame and idle tick of the hall, 200 books vs 2 (bench_hall);
#   idle CPU of the app in a window under Xvfb, the hall's countdown running
#     (only where Xvfb is installed: apt-get install xvfb).
# Run from the source tree after a release build (./velnor.sh bench builds one).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
build=${BUILD:-$source_dir/build/release}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The reference: two books, as the app first shipped, made the same way as the large ones.
python3 "$here/tools/make_catalogue.py" 2 "$work/books2" --covers "$build/assets/cover"
python3 "$here/tools/make_catalogue.py" 200 "$work/books200" --covers "$build/assets/cover"
python3 "$here/tools/make_catalogue.py" 500 "$work/books500" --covers "$build/assets/cover"

hall() { # CATALOGUE FILTER: min / median / max of 5 runs
    VELNOR_HALL_ASSETS=$1 "$build/bench/bench_hall" --benchmark_filter="$2" --benchmark_repetitions=5 \
        --benchmark_format=json 2>/dev/null | python3 -c '
import json, statistics, sys
runs = {}
for b in json.load(sys.stdin)["benchmarks"]:
    if b.get("run_type") == "iteration":
        runs.setdefault(b["run_name"], []).append(b)
for name, rs in runs.items():
    t = sorted(r["real_time"] for r in rs)
    extra = "".join(" peak %.1f MB" % max(r["peak_MB"] for r in rs) for _ in [0] if "peak_MB" in rs[0])
    print("  %s %s min %.3g median %.3g max %.3g %s%s" % (sys.argv[1], name, t[0], statistics.median(t), t[-1],
                                                      rs[0]["time_unit"], extra))' "$(basename "$1")"
}
echo "Hall ready (in process) and peak memory:"
for c in "$work/books2" "$work/books500"; do hall "$c" BM_HallReady; done
echo "Idle tick and drag frame:"
for c in "$work/books2" "$work/books200"; do hall "$c" "BM_IdleTick|BM_DragFrame"; done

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
echo "Idle CPU in a window under Xvfb, hall with its countdown, 20 s after a 5 s start:"
Xvfb :97 -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
sleep 1
for c in "$work/books2" "$work/books200"; do
    rm -rf "$work/data"
    DISPLAY=:97 "$build/app/velnor" --data-dir "$work/data" --assets "$c" --window 540x960 >/dev/null 2>&1 &
    app=$!
    sleep 5
    ticks() { awk '{print $14 + $15}' "/proc/$app/stat"; }
    before=$(ticks)
    sleep 20
    after=$(ticks)
    kill "$app"
    wait "$app" || true
    echo "  $(basename "$c") $(awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" \
        'BEGIN {printf "%.2f %% of a core", 100 * t / hz / 20}')"
done
kill "$xvfb"
