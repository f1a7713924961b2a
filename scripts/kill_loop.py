#!/usr/bin/env python3
"""The app killed with SIGKILL at random moments of a reading session, and
started again on the same data folder each time.

Each round runs a real-time headless session (the hall, then the first book
read by small wheel steps, up in one round and down in the next, with a theme
change), kills it at a random moment, and checks what the next start will find:

  - the save is readable, and is the last document the app logged as written,
    or the one before it when the kill came while that one was being written;
  - the reading position is at most 5 s old: once the book has been open for
    5 s, the last position written is at most 5 s (and a frame) before the kill;
  - preferences.json and host-state.json are whole JSON, nothing was moved aside
    as damaged, and the installation identifier never changes;
  - every unlock was paid exactly once.

    scripts/kill_loop.py VELNOR VELNOR_TOOL WORK_DIR [--kills N] [--seed S]
"""
import argparse
import datetime
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import time

UNLOCK_PRICE = 4
POSITION_PERIOD = 5.0
SLACK = 0.75  # a frame, the log line's own time and the kill's delivery
OPEN_AT = 3.5
STAMP = re.compile(r"^\[(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})\]", re.M)


def session(round_number):
    step = -1 if round_number % 2 == 0 else 1
    lines = [f"{OPEN_AT} tapnode cover_sample[1]/Top/btn_play",
             "4.2 tapnode btn_theme",
             f"4.5 tapnode {('btn_white', 'btn_yellow', 'btn_black')[round_number % 3]}",
             "4.9 tap 60 800"]
    t = 5.3
    while t < 30:
        lines.append(f"{t:.1f} wheel 540 1000 {step}")
        t += 0.2
    lines.append(f"{t:.1f} quit")
    return "\n".join(lines) + "\n"


def logged(text):
    """(time, document) of every save the log shows, and the times of position saves."""
    saves, positions = [], []
    for match in re.finditer(r"^\[([^\]]+)\] \[info\] (保存到本地=|保存位置)", text, re.M):
        stamp = datetime.datetime.strptime(match.group(1), "%Y-%m-%d %H:%M:%S.%f").timestamp()
        if match.group(2) == "保存位置":
            positions.append(stamp)
        else:
            document = json.JSONDecoder().raw_decode(text[match.end():])[0]
            saves.append((stamp, document))
    return saves, positions


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("velnor")
    parser.add_argument("tool")
    parser.add_argument("work")
    parser.add_argument("--kills", type=int, default=60)
    parser.add_argument("--seed", type=int, default=18)
    args = parser.parse_args()
    velnor, tool = os.path.abspath(args.velnor), os.path.abspath(args.tool)
    rng = random.Random(args.seed)

    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    data = os.path.join(work, "data")
    os.makedirs(data)
    initial = {
        "userData": {"recharge": 100, "takeFreeTicket": 0, "consumeTicket": 0, "takeFreeTicketTime": 0},
        "setting": {"have_run": 1},
        "bookData": [{"bookId": 1, "autoUnlock": 1, "readPos": 16000, "readChapter": 2}],
    }
    subprocess.run([tool, "save", "put", "--data-dir", data], input=json.dumps(initial), text=True, check=True)
    stored = json.loads(subprocess.run([tool, "save", "show", "--data-dir", data], capture_output=True,
                                       text=True, check=True).stdout)

    problems, uuid, kills, restarts, torn_writes, stale, moved = [], None, 0, 0, 0, 0, 0
    log_file = os.path.join(data, "velnor.log")
    for round_number in range(args.kills):
        script = os.path.join(work, "session.txt")
        open(script, "w").write(session(round_number))
        log_start = os.path.getsize(log_file) if os.path.exists(log_file) else 0
        process = subprocess.Popen(
            [velnor, "--headless", "--realtime", "--data-dir", data, "--input", script,
             "--ntp-server", "127.0.0.1", "--verbose"],
            cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        restarts += 1
        started = time.time()
        time.sleep(rng.uniform(0.3, 11.0))
        killed_at = time.time()
        process.send_signal(signal.SIGKILL)
        process.wait()
        kills += 1

        def problem(text):
            problems.append(f"round {round_number + 1}: {text}")

        for name in ("preferences.json", "host-state.json"):
            try:
                json.load(open(os.path.join(data, name)))
            except (OSError, ValueError) as error:
                problem(f"{name} is not whole JSON: {error}")
        damaged = [name for name in os.listdir(data) if ".damaged-" in name or ".unreadable-" in name]
        if damaged:
            problem(f"moved aside as damaged: {damaged}")
        try:
            state = json.load(open(os.path.join(data, "host-state.json")))["uuid"]
            if uuid not in (None, state):
                problem("the installation identifier changed")
            uuid = state
        except (OSError, ValueError, KeyError):
            pass
        shown = subprocess.run([tool, "save", "show", "--data-dir", data], capture_output=True, text=True)
        if shown.returncode != 0:
            problem(f"the save is not readable: {shown.stderr.strip()}")
            continue
        now = json.loads(shown.stdout)

        text = open(log_file, encoding="utf-8", errors="replace").read()
        if len(text.encode()) >= log_start:
            saves, positions = logged(text.encode()[log_start:].decode("utf-8", "replace"))
            candidates = [document for _, document in saves[-2:]] or [stored]
            if len(saves) == 1:
                candidates.append(stored)
            if now not in candidates:
                problem("the save is neither the last document written nor the one before it")
            elif saves and now != saves[-1][1]:
                torn_writes += 1
            opened = started + OPEN_AT
            if killed_at - opened > POSITION_PERIOD + SLACK:
                last = max(positions, default=0)
                if killed_at - last > POSITION_PERIOD + SLACK:
                    stale += 1
                    problem(f"the last reading position was written {killed_at - last:.1f} s before the kill")
        position = lambda document: [e.get("readPos") for e in document.get("bookData", []) if e.get("bookId") == 1]
        moved += position(now) != position(stored)
        stored = now

        user = now.get("userData", {})
        unlocks = [c for entry in now.get("bookData", []) for c in entry.get("unlock", [])]
        if len(set(unlocks)) != len(unlocks) or user.get("consumeTicket", 0) != UNLOCK_PRICE * len(unlocks):
            problem(f"unlocks {unlocks} against {user.get('consumeTicket')} tickets spent")

    print(f"kill loop: {kills} kills, {restarts} starts on one data folder, {torn_writes} kills during a save "
          f"write (the previous save stood), {moved} rounds that moved the stored position, {stale} stale "
          f"positions, {len(problems)} problems")
    for text in problems:
        print("kill loop: " + text, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
