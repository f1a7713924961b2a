#!/usr/bin/env bash
# The reader's whole-app figures, each beside its reference from the same run:
#   CPU of the app in a window under Xvfb (software renderer, 30 fps), the
#     process's clock over a sample: wheel-scrolling the reader, the reader idle,
#     the hall's detail sheet idle over its blurred backdrop, each beside the idle
#     hall; the cases alternate process by process, ROUNDS rounds (default 3);
#   process start to the hall in a window, from the log's "OnLoadComplete" line;
#   opening a long book (1,000 chapters of 5,000 characters, every chapter paid)
#     from the hall (bench_reader), in time and the memory it holds (heap), and
#     under callgrind in instructions, beside the barest FreeType program that
#     wraps the same text (each in a process of its own);
#   opening a book of 5,000 paid chapters beside one of 100, timed and counted.
# On this shared machine times move with the other engineers' builds; the
# callgrind counts do not. Needs Xvfb (apt-get install xvfb) for the window
# figures and valgrind for the counts. Run from the source tree after a
# release build (./velnor.sh bench builds one).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
build=${BUILD:-$source_dir/build/release}
rounds=${ROUNDS:-3}
work=$(mktemp -d)
trap 'kill "${xvfb:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

# The scripts that bring each case about; the sample starts at 6 s.
echo "" >"$work/hall.txt"
echo "3.5 tapnode cover_sample[1]/Top/btn_play" >"$work/reader.txt"
echo "3.5 tapnode cover_sample[1]/Top/pic" >"$work/detail.txt"
python3 - "$work/wheel.txt" <<'PY'
import sys
lines = ["3.5 tapnode cover_sample[1]/Top/btn_play"]
t = 5.0
while t < 60:  # one wheel step a frame, down through the book
    lines.append("%.3f wheel 540 1000 -1" % t)
    t += 1 / 30
open(sys.argv[1], "w").write("\n".join(lines) + "\n")
PY

source "$here/process_cpu.sh"

# CASE SECONDS: percent of a core and voluntary wake-ups over SECONDS after a 6 s start.
sample() {
    rm -rf "$work/data"
    DISPLAY=:97 "$build/app/velnor" --data-dir "$work/data" --window 540x960 --input "$work/$1.txt" \
        >/dev/null 2>&1 &
    local app=$!
    sleep 6
    local t0 w0 t1 w1
    t0=$(cpu_ns "$app")
    w0=$(awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$app/status")
    sleep "$2"
    t1=$(cpu_ns "$app")
    w1=$(awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$app/status")
    kill "$app"
    wait "$app" || true
    awk -v t=$((t1 - t0)) -v w=$((w1 - w0)) -v s="$2" 'BEGIN {printf "%.3f %d\n", 100 * t / 1e9 / s, w}'
}

# FILE LABEL: min / median / max of the first column, the wake-ups' median.
summary() {
    python3 - "$1" "$2" <<'PY'
import statistics, sys
rows = [list(map(float, l.split())) for l in open(sys.argv[1]) if l.strip()]
cpu = sorted(r[0] for r in rows)
print("  %-22s min %.3f %%  median %.3f %%  max %.3f %% of a core; %d wake-ups (median)" % (
    sys.argv[2], cpu[0], statistics.median(cpu), cpu[-1], statistics.median(r[1] for r in rows)))
PY
}

if command -v Xvfb >/dev/null; then
    Xvfb :97 -screen 0 1280x1024x24 >/dev/null 2>&1 &
    xvfb=$!
    sleep 1
    echo "CPU in a window under Xvfb, $rounds rounds, cases alternating:"
    for _ in $(seq "$rounds"); do
        sample hall 30 >>"$work/hall.cpu"
        sample wheel 20 >>"$work/wheel.cpu"
        sample reader 30 >>"$work/reader.cpu"
        sample detail 30 >>"$work/detail.cpu"
    done
    summary "$work/hall.cpu" "hall idle (30 s)"
    summary "$work/wheel.cpu" "reader wheel (20 s)"
    summary "$work/reader.cpu" "reader idle (30 s)"
    summary "$work/detail.cpu" "detail sheet idle (30 s)"

    echo "Process start to the hall in a window (OnLoadComplete), $rounds runs:"
    for _ in $(seq "$rounds"); do
        rm -rf "$work/data"
        start=$(date +%s.%N)
        DISPLAY=:97 "$build/app/velnor" --data-dir "$work/data" --window 540x960 --verbose --seconds 4 \
            >/dev/null 2>&1 || true
        python3 - "$start" "$work/data/velnor.log" >>"$work/start.s" <<'PY'
import datetime, sys
start = float(sys.argv[1])
for line in open(sys.argv[2], encoding="utf-8"):
    if "OnLoadComplete" in line:
        stamp = datetime.datetime.strptime(line[1:24], "%Y-%m-%d %H:%M:%S.%f").timestamp()
        print("%.3f 0" % (stamp - start))
        break
PY
    done
    python3 - "$work/start.s" <<'PY'
import statistics, sys
s = sorted(float(l.split()[0]) for l in open(sys.argv[1]) if l.strip())
print("  min %.2f s  median %.2f s  max %.2f s" % (s[0], statistics.median(s), s[-1]))
PY
    kill "$xvfb" 2>/dev/null || true
    xvfb=
else
    echo "CPU in a window: skipped (no Xvfb)"
fi

echo "Opening the long book, every chapter paid (bench_reader), beside a bare FreeType wrap of its text, $rounds runs, alternating:"
for _ in $(seq "$rounds"); do
    for filter in 'BM_OpenLongBookFromTheHall/1' 'BM_BareWrapOfTheBook'; do
        "$build/bench/bench_reader" --benchmark_filter="$filter" --benchmark_format=json 2>/dev/null |
            python3 -c '
import json, sys
b = json.load(sys.stdin)["benchmarks"][0]
kind = "open" if b["run_name"].startswith("BM_Open") else "bare"
print(kind, b["real_time"], b["heap_growth_MB"])'
    done
done >"$work/open.txt"
python3 - "$work/open.txt" <<'PY'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1])]
for kind, label in (("open", "open from the hall"), ("bare", "bare FreeType wrap")):
    t = sorted(float(r[1]) for r in rows if r[0] == kind)
    m = sorted(float(r[2]) for r in rows if r[0] == kind)
    print("  %-24s min %.1f ms  median %.1f ms  max %.1f ms; memory held (heap) median %.1f MB" % (
        label, t[0], statistics.median(t), t[-1], statistics.median(m)))
PY
echo "Opening a book of 5,000 chapters beside one of 100, every chapter paid, $rounds runs, alternating:"
for _ in $(seq "$rounds"); do
    for chapters in 100 5000; do
        VELNOR_READER_CHAPTERS=$chapters "$build/bench/bench_reader" \
            --benchmark_filter='BM_OpenLongBookFromTheHall/1' --benchmark_format=json 2>/dev/null |
            python3 -c 'import json, sys; print(sys.argv[1], json.load(sys.stdin)["benchmarks"][0]["real_time"])' "$chapters"
    done
done >"$work/chapters.txt"
python3 - "$work/chapters.txt" <<'PY'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1])]
for chapters in ("100", "5000"):
    t = sorted(float(r[1]) for r in rows if r[0] == chapters)
    print("  %5s chapters  min %.1f ms  median %.1f ms  max %.1f ms" % (chapters, t[0], statistics.median(t), t[-1]))
PY
if command -v valgrind >/dev/null; then
    echo "Instructions (callgrind):"
    for figure in "BM_OpenLongBookFromTheHall/1:5:open from the hall" "BM_BareWrapOfTheBook:5:bare FreeType wrap"; do
        IFS=: read -r filter count label <<<"$figure"
        valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=/dev/null \
            "$build/bench/bench_reader" --benchmark_filter="^$filter" 2>&1 >/dev/null |
            awk -v n="$count" -v l="$label" '/Collected/ {gsub(/,/, "", $NF); printf "  %-24s %.0f M\n", l, $NF / n / 1e6}'
    done
    for chapters in 100 5000; do
        VELNOR_READER_CHAPTERS=$chapters valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=/dev/null \
            "$build/bench/bench_reader" --benchmark_filter='^BM_OpenLongBookFromTheHall/1' 2>&1 >/dev/null |
            awk -v l="open, $chapters chapters" '/Collected/ {gsub(/,/, "", $NF); printf "  %-24s %.0f M\n", l, $NF / 5 / 1e6}'
    done
fi
