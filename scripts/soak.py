#!/usr/bin/env python3
"""A long headless session in a few minutes of wall time, then the save checked
against what the session did.

The session starts on a test clock (`velnor --test-clock`) just before a
midnight and runs through DAYS midnights of game time: it reads the first two
books of the hall in turn (opening, scrolling step by step with auto-unlock on,
switching themes and sizes, pausing and resuming, closing), idling in the hall
between readings. Afterwards:

  - the balance is bought plus granted minus spent, and the hall shows it;
  - one free grant per midnight passed, no more;
  - every unlock was paid exactly once (spent is the unlock price times the
    unlocked chapters, no chapter twice, none of the free ones);
  - read lists hold no chapter twice and no locked one;
  - the stored save is the document as the app last left it in memory;
  - resident memory at the end (with the first book open again) is within 10 %
    of what it was once that book was first opened.

    scripts/soak.py VELNOR VELNOR_TOOL WORK_DIR [--days N] [--window WxH]
"""
import argparse
import calendar
import json
import os
import re
import shutil
import subprocess
import sys
import time

UNLOCK_PRICE = 4
FREE_CHAPTERS = 3
FREE_PER_DAY = 8
BOUGHT = 200
BOOKS = (1, 2)  # the first two rows of the hall, both on screen
READING_GAP = 1500.0  # game seconds in the hall between readings
THEMES = ("btn_white", "btn_yellow", "btn_black")
SIZES = ("btn_large", "btn_small", "btn_medium")


def session_script(days):
    """The input script, and how many readings it holds."""
    lines = ["3.5 tree hall-start.json"]
    t = 4.0
    # The clock starts ten minutes before a midnight; the session ends before the next one after DAYS.
    end = days * 86400.0 - 3600.0
    reading = 0

    def at(command, step=0.3):
        nonlocal t
        lines.append(f"{t:.2f} {command}")
        t += step

    def read(book, steps, first=False):
        at(f"tapnode cover_sample[{book}]/Top/btn_play", 1.0)
        if first:
            at("memory memory-first.txt", 0.2)
        for _ in range(steps):
            at("wheel 540 1000 -5", 0.1)
        at("tapnode btn_theme", 0.3)
        at(f"tapnode {THEMES[reading % len(THEMES)]}", 0.4)
        at("tap 60 800", 0.4)  # a tap on the text, beside any button, closes the panel
        at("tapnode btn_font", 0.3)
        at(f"tapnode {SIZES[reading % len(SIZES)]}", 0.4)
        at("tap 60 800", 0.4)
        at("pause", 2.0)
        at("resume", 1.0)
        for _ in range(steps // 4):
            at("wheel 540 1000 5", 0.1)
        for _ in range(steps // 2):
            at("wheel 540 1000 -5", 0.1)

    while t < end:
        book = BOOKS[reading % len(BOOKS)]
        # Further into the book each time, so that auto-unlock keeps paying.
        read(book, 10 + 6 * (reading // len(BOOKS)) % 80, first=reading == 0)
        at("tapnode UIRead/TitleBar/btn_close", 1.0)
        # Buying on the sandbox store and unlocking by the dialog join here
        # once the shop and the unlock dialog are on main.
        t += READING_GAP
        reading += 1
    at(f"tapnode cover_sample[{BOOKS[0]}]/Top/btn_play", 1.5)
    at("memory memory-end.txt", 0.2)
    at("tapnode UIRead/TitleBar/btn_close", 1.0)
    at("tree hall-end.json", 0.2)
    at("quit")
    return "\n".join(lines) + "\n", reading, t


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, capture_output=True, text=True, **kw)


def last_logged_document(log_text):
    """The document of the last save the app logged ("保存到本地={...}")."""
    marker = "保存到本地="
    at = log_text.rfind(marker)
    if at < 0:
        return None
    return json.JSONDecoder().raw_decode(log_text[at + len(marker):])[0]


def hall_balance(tree_file):
    for node in json.load(open(tree_file))["nodes"]:
        if node.get("active") and node["path"].endswith("UIHall/TopBar/btn_money/money_text"):
            return int(node["text"])
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("velnor")
    parser.add_argument("tool")
    parser.add_argument("work")
    parser.add_argument("--days", type=int, default=3)
    parser.add_argument("--window", default="540x960")
    args = parser.parse_args()
    args.velnor, args.tool = os.path.abspath(args.velnor), os.path.abspath(args.tool)

    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    data = os.path.join(work, "data")
    os.makedirs(data)
    env = dict(os.environ, TZ="UTC")

    initial = {
        "userData": {"recharge": BOUGHT, "takeFreeTicket": 0, "consumeTicket": 0, "takeFreeTicketTime": 0},
        "setting": {"have_run": 1},
        "bookData": [{"bookId": book, "autoUnlock": 1} for book in BOOKS],
    }
    run([args.tool, "save", "put", "--data-dir", data], input=json.dumps(initial), env=env)

    script, readings, game_seconds = session_script(args.days)
    script_file = os.path.join(work, "soak.txt")
    open(script_file, "w").write(script)
    actions = sum(1 for line in script.splitlines() if line and not line.startswith("#"))
    # Ten minutes before midnight, 2030-03-01.
    clock_start = calendar.timegm((2030, 3, 1, 23, 50, 0)) - 0

    started = time.monotonic()
    result = subprocess.run(
        [args.velnor, "--headless", "--window", args.window, "--data-dir", data, "--input", script_file,
         "--test-clock", str(clock_start), "--ntp-server", "127.0.0.1", "--verbose"],
        cwd=work, env=env, capture_output=True, text=True)
    wall = time.monotonic() - started
    problems = []
    if result.returncode != 0:
        problems.append(f"velnor exited with {result.returncode}: {result.stderr[-400:]}")

    saved = json.loads(run([args.tool, "save", "show", "--data-dir", data], env=env).stdout)
    user = saved.get("userData", {})
    bought, granted, spent = user.get("recharge", 0), user.get("takeFreeTicket", 0), user.get("consumeTicket", 0)
    balance = bought + granted - spent
    if bought != BOUGHT:
        problems.append(f"bought {bought}, expected {BOUGHT}")
    if granted != FREE_PER_DAY * args.days:
        problems.append(f"granted {granted}, expected {FREE_PER_DAY * args.days} for {args.days} midnights")
    shown = hall_balance(os.path.join(work, "hall-end.json")) if result.returncode == 0 else None
    if shown != balance:
        problems.append(f"the hall shows {shown} tickets, the save holds {balance}")
    unlocked = 0
    for entry in saved.get("bookData", []):
        unlock, read = entry.get("unlock", []), entry.get("read", [])
        unlocked += len(unlock)
        if len(set(unlock)) != len(unlock) or any(c <= FREE_CHAPTERS for c in unlock):
            problems.append(f"book {entry.get('bookId')}: unlock list {unlock}")
        if len(set(read)) != len(read) or any(c > FREE_CHAPTERS and c not in unlock for c in read):
            problems.append(f"book {entry.get('bookId')}: read list {read} with unlocks {unlock}")
    if spent != UNLOCK_PRICE * unlocked:
        problems.append(f"spent {spent} for {unlocked} unlocks of {UNLOCK_PRICE}")
    if unlocked == 0:
        problems.append("nothing was unlocked: the session did not reach a paid chapter")

    log = open(os.path.join(data, "velnor.log"), encoding="utf-8", errors="replace").read()
    if last_logged_document(log) != saved:
        problems.append("the stored save differs from the document the app last wrote")

    memory = {}
    for name in ("first", "end"):
        path = os.path.join(work, f"memory-{name}.txt")
        memory[name] = int(open(path).read()) if os.path.exists(path) else None
    if None in memory.values():
        problems.append("memory was not measured")
    elif memory["end"] > memory["first"] * 1.10:
        problems.append(f"memory grew from {memory['first']} to {memory['end']} bytes")

    mib = {k: (v or 0) / 1048576 for k, v in memory.items()}
    print(f"soak: {actions} actions, {readings} readings, {game_seconds / 3600:.1f} h of game time, "
          f"{args.days} midnights, {wall:.1f} s of wall time; memory {mib['first']:.1f} MiB after the first "
          f"book opened, {mib['end']:.1f} MiB at the end; bought {bought} + granted {granted} - spent {spent} "
          f"({unlocked} unlocks) = {balance}")
    for problem in problems:
        print("soak: " + problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
