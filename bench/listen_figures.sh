#!/usr/bin/env bash
# The listening figures of the app (release build; ./velnor.sh bench builds one):
#   CPU while listening in a window under Xvfb, SDL's disk audio driver standing for the sound output:
#     the process's CPU time over a minute of the voice reading book 1, as a share of one core
#     (only where Xvfb is installed: apt-get install xvfb);
#   memory while listening through the whole of book 1 headless, auto-unlock on and tickets enough:
#     resident memory every five minutes of the voice, from chapter 1 to the end of the book.
# Run from the source tree. The synthesis itself (how far ahead of playback, the gap between two
# chapters) is bench_speech's.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
build=${BUILD:-$source_dir/build/release}
source "$here/process_cpu.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fresh_save() { # DIR: a save holding enough tickets for the book, its auto-unlock on
    rm -rf "$1"
    mkdir -p "$1"
    echo '{"userData": {"recharge": 1000, "takeFreeTicket": 0, "consumeTicket": 0, "takeFreeTicketTime": 0},
           "setting": {"have_run": 1}, "bookData": [{"bookId": 1, "autoUnlock": 1}]}' |
        "$build/tools/velnor-tool" save put --data-dir "$1"
}

echo "Memory while listening through book 1 (headless, resident MB every 5 min of the voice):"
fresh_save "$work/book"
script="$work/book.txt"
printf '3.5 tapnode cover_sample[1]/Top/btn_play\n4.0 tapnode btn_listen\n' >"$script"
for minute in $(seq 5 5 80); do
    echo "$((minute * 60)) memory $work/memory-$minute.txt" >>"$script"
    echo "$((minute * 60)) tree $work/tree-$minute.json" >>"$script"
done
echo "4810 quit" >>"$script"
(cd "$work" && "$build/app/velnor" --headless --data-dir "$work/book" --input "$script" >/dev/null 2>&1)
python3 - "$work" <<'PY'
import json, sys
work = sys.argv[1]
rows = []
for minute in range(5, 81, 5):
    memory = int(open(f"{work}/memory-{minute}.txt").read()) / 1e6
    listen = next((n["listen"] for n in json.load(open(f"{work}/tree-{minute}.json"))["nodes"] if "listen" in n), {})
    sentence = listen.get("sentence") or {}
    rows.append((minute, memory, listen.get("state"), sentence.get("chapter")))
    print("  %3d min  %6.1f MB  %-8s chapter %s" % rows[-1])
listened = [r for r in rows if r[2] == "playing"]
if listened:
    print("  while the voice read: first %.1f MB, last %.1f MB, most %.1f MB, chapters %s to %s" % (
        listened[0][1], listened[-1][1], max(r[1] for r in listened), listened[0][3], listened[-1][3]))
PY

if ! command -v Xvfb >/dev/null; then
    echo "CPU while listening in a window: skipped (no Xvfb)"
    exit 0
fi
sample=60
echo "CPU while listening in a window under Xvfb (disk audio driver), $sample s after a 10 s start:"
fresh_save "$work/window"
printf '3.5 tapnode cover_sample[1]/Top/btn_play\n4.0 tapnode btn_listen\n' >"$work/window.txt"
Xvfb :96 -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
sleep 1
DISPLAY=:96 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" "$build/app/velnor" --data-dir "$work/window" \
    --window 540x960 --input "$work/window.txt" >/dev/null 2>&1 &
app=$!
sleep 10
before=$(cpu_ns "$app")
sleep $sample
after=$(cpu_ns "$app")
kill "$app"
wait "$app" || true
kill "$xvfb"
echo "  $(awk -v t=$((after - before)) -v s=$sample \
    'BEGIN {printf "%.3f %% of a core", 100 * t / 1e9 / s}'), $(($(stat -c %s "$work/audio.raw") / 2)) samples played"
