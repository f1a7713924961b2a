#!/usr/bin/env bash
# The web build's figures beside the desktop build's, on this machine:
#   download size, gzip -9: the site's files vs the desktop program (stripped) with the assets;
#   time to the hall and from the tap on Read to the reader: headless Chromium at a phone's size
#     (bench/web_figures.mjs) vs velnor --headless --realtime at the same pixel size, by UI trees
#     written every 20 ms of its run (every 10 ms after the tap);
#   memory: the tab's renderer process and the program's heap vs velnor's resident memory there;
#   frame time while scrolling: the page's main-loop iterations during touch swipes vs
#     bench_reader's tick and bench_render_frame's drawn frame (the desktop's software renderer).
# Run from the source tree after ./velnor.sh web (which also makes the release build) and
# `cd tests/web && npm ci`.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
release=${BUILD:-$source_dir/build/release}
site=$source_dir/build/web/site
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "Download size (gzip -9):"
web=0
for file in "$site"/*; do
    web=$((web + $(gzip -9c "$file" | wc -c)))
done
strip -o "$work/velnor" "$release/app/velnor"
desktop=$(tar -czf - -C "$work" velnor -C "$source_dir" assets -C "$release" assets | wc -c)
printf '  web site %.2f MB (wasm %.2f MB)  desktop program and assets %.2f MB (fonts and libraries from Debian)\n' \
    "$(echo "$web / 1048576" | bc -l)" "$(echo "$(gzip -9c "$site/velnor.wasm" | wc -c) / 1048576" | bc -l)" \
    "$(echo "$desktop / 1048576" | bc -l)"

echo "Web, headless Chromium at 390 x 844 points, 2 pixels a point (3 rounds):"
node "$here/web_figures.mjs" | sed 's/^/  /'

echo "Desktop, velnor --headless --realtime at 780 x 1688 pixels (3 rounds):"
for round in 1 2 3; do
    python3 - "$release/app/velnor" "$work/desktop$round" <<'PY'
import json, os, subprocess, sys, time
program, work = sys.argv[1], sys.argv[2]
os.makedirs(work)
lines = [f"{t / 100:.2f} tree {work}/hall-{t}.json" for t in range(10, 400, 2)]
lines += ["4.00 tapnode cover_sample[1]/Top/btn_play"]
lines += [f"{t / 100:.2f} tree {work}/reader-{t}.json" for t in range(401, 450)]
lines += ["6.0 memory " + work + "/memory", "6.1 quit"]
open(f"{work}/script.txt", "w").write("\n".join(lines) + "\n")
started = time.monotonic()
subprocess.run([program, "--headless", "--realtime", "--window", "780x1688", "--data-dir", f"{work}/data",
                "--input", f"{work}/script.txt"], check=True, stdout=subprocess.DEVNULL)
wall = time.monotonic() - started

def first(prefix, times, test):
    for t in times:
        nodes = json.load(open(f"{work}/{prefix}-{t}.json"))["nodes"]
        if any(test(n) for n in nodes):
            return t / 100
    return None

hall = first("hall", range(10, 400, 2), lambda n: n["active"] and n["path"].endswith("cover_sample/Top/btn_play"))
reader = first("reader", range(401, 450), lambda n: n["active"] and n["path"].endswith("UIRead/TitleBar/chapter_title"))
# Start-up before the run's first tick: the wall time the process took beyond its 6.1 s of game time.
before = wall - 6.1
print("  " + json.dumps({"hallMs": round((hall + before) * 1000), "readerMs": round((reader - 4.0) * 1000),
                         "residentMB": int(open(f"{work}/memory").read()) / 2**20}))
PY
done
echo "Desktop scroll frame, in process: a tick (bench_reader) and a drawn reading frame (bench_render_frame):"
"$release/bench/bench_reader" --benchmark_filter='BM_ScrollFrameWhileReading/0' 2>/dev/null | grep BM_ | sed 's/^/  /'
"$release/bench/bench_render_frame" --benchmark_filter='BM_ReadingFrame$' 2>/dev/null | grep BM_ | sed 's/^/  /'
