#!/usr/bin/env python3
"""A long headless session in a few minutes of wall time, then the save checked
against what the session did.

The session runs on a test clock (`velnor --test-clock`) through DAYS
midnights of game time, one run per midnight on the same data folder, each
from ten minutes before its midnight: it reads the first two books of the hall
in turn (opening, scrolling step by step, switching themes and sizes, pausing
and resuming, closing), the first with auto-unlock on, the second unlocked
chapter by chapter through the unlock dialog from the chapter list. Between
readings it idles in the hall, and every few readings buys a pack in the shop
on the sandbox store. The store answers through its sheet (bought and
cancelled in turn) in the first run, with a failure in the second and with a
purchase at once in the third (`--store`, chosen per run). Then one more run
on storage that refuses writes (a folder stands where the preference store
writes its next version, as a full or read-only storage refuses them, for
any user) buys two packs and passes a midnight, and the next start, on storage
that takes writes again, confirms the orders the store offers again. Afterwards:

  - the balance is bought plus granted minus spent, and the hall shows it;
    bought is the starting balance plus the packs bought, nothing for those
    cancelled or failed;
  - one free grant per midnight passed, no more;
  - every unlock was paid exactly once (spent is the unlock price times the
    unlocked chapters, no chapter twice, none of the free ones), and the
    dialog unlocked exactly the chapters it was asked to;
  - every order bought was credited once ("creditedOrders" holds each once,
    one credit logged per purchase) and consumed (the host state holds none);
  - the run on refusing storage left the save on disk as it was and its
    orders with the store; its packs and its midnight's grant count once the
    storage takes writes again;
  - read lists hold no chapter twice and no locked one;
  - the stored save is the document as the app last left it in memory;
  - in each run, resident memory at the end (with the first book open again)
    is within 10 % of what it was once that book was first opened.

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
CHAPTERS = 12
FREE_PER_DAY = 8
BOUGHT = 200
AUTO_BOOK, DIALOG_BOOK = 1, 2  # the first two rows of the hall, both on screen
BOOKS = (AUTO_BOOK, DIALOG_BOOK)
READING_GAP = 1500.0  # game seconds in the hall between readings
PURCHASE_EVERY = 3  # readings
CREDITED_KEPT = 100  # the save keeps the newest credited order numbers
PACKS = (20, 70, 150, 330)  # tickets of the shop's rows item1 to item4
THEMES = ("btn_white", "btn_yellow", "btn_black")
SIZES = ("btn_large", "btn_small", "btn_medium")
# One segment per midnight, each a run of its own on the same data folder:
# the store's answer is chosen per run, and its sheet mixes buying and cancelling.
STORE_MODES = ("sheet", "fail:6", "buy")


class Tally:
    """What the session did, across its segments."""

    def __init__(self):
        self.readings = 0
        self.dialog_unlocks = 0
        self.bought, self.cancelled, self.failed = [], 0, 0
        self.actions = 0


def segment_script(mode, tally):
    """The input script of one segment: from ten minutes before a midnight to an hour before the next."""
    lines = ["3.5 tree hall-start.json"]
    t = 4.0
    end = 86400.0 - 3600.0

    def at(command, step=0.3):
        nonlocal t
        lines.append(f"{t:.2f} {command}")
        t += step

    def unlock_by_dialog():
        # The next locked chapter, from its row in the chapter list, then read from there.
        chapter = FREE_CHAPTERS + 1 + tally.dialog_unlocks
        at("tapnode btn_choose_chapter", 0.5)
        at(f"tapnode select_chapter_sample[{chapter}]/btn_unlock", 0.6)
        at("tapnode UIUnlock/Panel/btn_unlock", 0.6)
        at(f"tapnode select_chapter_sample[{chapter}]", 0.7)
        at("tapnode UIRead/scroll_view", 0.4)  # the bar slid away with the list
        tally.dialog_unlocks += 1

    def read(book, steps, measure):
        at(f"tapnode cover_sample[{book}]/Top/btn_play", 1.0)
        if measure:
            at("memory memory-first.txt", 0.2)
        if book == DIALOG_BOOK and tally.dialog_unlocks < CHAPTERS - FREE_CHAPTERS:
            unlock_by_dialog()
        # Theme and size while the bars are up, before the reader's own scrolling slides them away. A
        # choice closes its panel with the bars; a tap on the text, beside any button, brings them back.
        at("tapnode btn_theme", 0.3)
        at(f"tapnode {THEMES[tally.readings % len(THEMES)]}", 0.6)
        at("tap 60 800", 0.6)
        at("tapnode btn_font", 0.3)
        at(f"tapnode {SIZES[tally.readings % len(SIZES)]}", 0.6)
        for _ in range(steps):
            at("wheel 540 1000 -5", 0.1)
        at("pause", 2.0)
        at("resume", 1.0)
        for _ in range(steps // 4):
            at("wheel 540 1000 5", 0.1)
        for _ in range(steps // 2):
            at("wheel 540 1000 -5", 0.1)

    def purchase(number):
        pack = number % len(PACKS)
        at("tapnode UIHall/TopBar/btn_money", 0.8)
        at(f"tapnode UIShop/Sheet/Packs/item{pack + 1}", 0.6)
        answer = mode
        if mode == "sheet":
            answer = "buy" if number % 2 == 0 else "cancel"
            at(f"tapnode StoreSheet/Panel/{'Buy' if answer == 'buy' else 'Cancel'}", 0.6)
        # The success alert hands the purchase on, which the shop rewards over 1.7 s;
        # a cancel or a failure is an alert too.
        at("tapnode UIAlert/Panel/Buttons/btn_ok", 2.5)
        at("tapnode UIShop/Sheet/Header/btn_close", 0.8)
        if answer == "buy":
            tally.bought.append(PACKS[pack])
        elif answer == "cancel":
            tally.cancelled += 1
        else:
            tally.failed += 1

    segment_readings = 0
    while t < end:
        book = BOOKS[tally.readings % len(BOOKS)]
        # Further into the book each time, so that auto-unlock keeps paying.
        read(book, 10 + 6 * (tally.readings // len(BOOKS)) % 80, measure=segment_readings == 0)
        at("key Escape", 1.0)  # closes the reader as its close button does, the bars up or not
        if segment_readings % PURCHASE_EVERY == 0:
            purchase(len(tally.bought) + tally.cancelled + tally.failed)
        t += READING_GAP
        tally.readings += 1
        segment_readings += 1
    at(f"tapnode cover_sample[{BOOKS[0]}]/Top/btn_play", 1.5)
    at("memory memory-end.txt", 0.2)
    at("key Escape", 1.0)
    at("tree hall-end.json", 0.2)
    at("quit")
    tally.actions += len(lines)
    return "\n".join(lines) + "\n", t


REFUSED_PACKS = (0, 1)  # the shop rows bought on refusing storage


def refusing_script(tally):
    """Five minutes before a midnight to five after, on storage that refuses writes: two packs bought (each
    success confirmed, then the word that its tickets could not be saved), then the hall across the
    midnight, whose grant cannot be saved either."""
    lines, t = [], 3.5
    for row in REFUSED_PACKS:
        for command, step in (("tapnode UIHall/TopBar/btn_money", 0.8), (f"tapnode UIShop/Sheet/Packs/item{row + 1}", 0.6),
                              ("tapnode UIAlert/Panel/Buttons/btn_ok", 0.5), ("tapnode UIAlert/Panel/Buttons/btn_ok", 0.5),
                              ("tapnode UIShop/Sheet/Header/btn_close", 0.8)):
            lines.append(f"{t:.2f} {command}")
            t += step
        tally.bought.append(PACKS[row])
    lines += ["600.0 quit"]
    tally.actions += len(lines)
    return "\n".join(lines) + "\n"


def recovered_script(orders):
    """The next start on storage that takes writes: the store's notice and a success alert per order left."""
    lines = [f"{3.5 + 0.4 * i:.1f} tapnode UIAlert/Panel/Buttons/btn_ok" for i in range(1 + orders)]
    return "\n".join(lines + [f"{4.0 + 0.4 * orders:.1f} tree hall-recovered.json", f"{4.2 + 0.4 * orders:.1f} quit"]) + "\n"


def refuse_writes(data, refuse):
    planted = os.path.join(data, "preferences.json.tmp")
    if refuse:
        os.makedirs(os.path.join(planted, "full"), exist_ok=True)
    else:
        shutil.rmtree(planted, ignore_errors=True)


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, capture_output=True, text=True, **kw)


def last_logged_document(log_text):
    """The document of the last save the app logged ("保存到本地={...}")."""
    marker = "保存到本地="
    at = log_text.rfind(marker)
    if at < 0:
        return None
    return json.JSONDecoder().raw_decode(log_text[at + len(marker):])[0]


def log_since(data, start):
    """What the app logged since the log file was START bytes long, across one rotation."""
    current = open(os.path.join(data, "velnor.log"), "rb").read()
    if len(current) >= start:
        return current[start:].decode("utf-8", "replace")
    previous = os.path.join(data, "velnor.log.1")
    older = open(previous, "rb").read()[start:] if os.path.exists(previous) else b""
    return (older + current).decode("utf-8", "replace")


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
        "bookData": [{"bookId": AUTO_BOOK, "autoUnlock": 1}, {"bookId": DIALOG_BOOK, "autoUnlock": 0}],
    }
    run([args.tool, "save", "put", "--data-dir", data], input=json.dumps(initial), env=env)

    tally, problems, memory, game_seconds, wall, log = Tally(), [], [], 0.0, 0.0, ""
    log_file = os.path.join(data, "velnor.log")
    for day in range(args.days):
        mode = STORE_MODES[day % len(STORE_MODES)]
        script, seconds = segment_script(mode, tally)
        script_file = os.path.join(work, f"soak-{day + 1}.txt")
        open(script_file, "w").write(script)
        # Each segment starts ten minutes before a midnight, the first on 2030-03-01.
        clock_start = calendar.timegm((2030, 3, 1, 23, 50, 0)) + day * 86400
        for name in ("first", "end"):
            if os.path.exists(os.path.join(work, f"memory-{name}.txt")):
                os.remove(os.path.join(work, f"memory-{name}.txt"))
        log_start = os.path.getsize(log_file) if os.path.exists(log_file) else 0
        started = time.monotonic()
        result = subprocess.run(
            [args.velnor, "--headless", "--window", args.window, "--data-dir", data, "--input", script_file,
             "--test-clock", str(clock_start), "--ntp-server", "127.0.0.1", "--store", mode, "--verbose",
             "--log-saves"],
            cwd=work, env=env, capture_output=True, text=True)
        wall += time.monotonic() - started
        log += log_since(data, log_start)
        game_seconds += seconds
        if result.returncode != 0:
            problems.append(f"day {day + 1} (--store {mode}): velnor exited with {result.returncode}: "
                            f"{result.stderr[-400:]}")
            break
        measured = {}
        for name in ("first", "end"):
            path = os.path.join(work, f"memory-{name}.txt")
            measured[name] = int(open(path).read()) if os.path.exists(path) else None
        memory.append(measured)

    # A run on storage that refuses writes, from five minutes before the next midnight, then the next start.
    show = lambda: json.loads(run([args.tool, "save", "show", "--data-dir", data], env=env).stdout)
    before_refusal = show()
    midnight = calendar.timegm((2030, 3, 2, 0, 0, 0)) + args.days * 86400
    left = []
    for name, script, clock, refuse in (("refusing", refusing_script(tally), midnight - 300, True),
                                        ("recovered", None, midnight + 600, False)):
        if script is None:
            script = recovered_script(len(left))
        script_file = os.path.join(work, f"soak-{name}.txt")
        open(script_file, "w").write(script)
        refuse_writes(data, refuse)
        log_start = os.path.getsize(log_file)
        started = time.monotonic()
        result = subprocess.run(
            [args.velnor, "--headless", "--window", args.window, "--data-dir", data, "--input", script_file,
             "--test-clock", str(clock), "--ntp-server", "127.0.0.1", "--store", "buy", "--verbose", "--log-saves"],
            cwd=work, env=env, capture_output=True, text=True)
        wall += time.monotonic() - started
        refuse_writes(data, False)
        log += log_since(data, log_start)
        if result.returncode != 0:
            problems.append(f"the {name} run: velnor exited with {result.returncode}: {result.stderr[-400:]}")
            break
        if refuse:
            left = json.load(open(os.path.join(data, "host-state.json"))).get("orders", [])
            if show() != before_refusal:
                problems.append("the save changed on storage that refused writes")
            if len(left) != len(REFUSED_PACKS):
                problems.append(f"{len(left)} orders left with the store after the run on refusing storage, "
                                f"{len(REFUSED_PACKS)} bought")
    days = args.days + 1

    saved = show()
    user = saved.get("userData", {})
    bought, granted, spent = user.get("recharge", 0), user.get("takeFreeTicket", 0), user.get("consumeTicket", 0)
    balance = bought + granted - spent
    if bought != BOUGHT + sum(tally.bought):
        problems.append(f"bought {bought}, expected {BOUGHT} + {sum(tally.bought)} from the shop")
    if granted != FREE_PER_DAY * days:
        problems.append(f"granted {granted}, expected {FREE_PER_DAY * days} for {days} midnights")
    shown = hall_balance(os.path.join(work, "hall-recovered.json")) if not problems else None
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
        if entry.get("bookId") == DIALOG_BOOK and sorted(unlock) != list(
                range(FREE_CHAPTERS + 1, FREE_CHAPTERS + 1 + tally.dialog_unlocks)):
            problems.append(f"book {DIALOG_BOOK}: unlock list {unlock} after {tally.dialog_unlocks} unlocks "
                            "by the dialog")
    if spent != UNLOCK_PRICE * unlocked:
        problems.append(f"spent {spent} for {unlocked} unlocks of {UNLOCK_PRICE}")
    if unlocked <= tally.dialog_unlocks:
        problems.append("auto-unlock unlocked nothing: the session did not reach a paid chapter")

    if last_logged_document(log) != saved:
        problems.append("the stored save differs from the document the app last wrote")
    problems += order_problems(log, user, len(tally.bought), os.path.join(data, "host-state.json"))

    for day, measured in enumerate(memory, 1):
        if None in measured.values():
            problems.append(f"day {day}: memory was not measured")
        elif measured["end"] > measured["first"] * 1.10:
            problems.append(f"day {day}: memory grew from {measured['first']} to {measured['end']} bytes")

    mib = lambda name: max((m[name] or 0) for m in memory) / 1048576 if memory else 0
    print(f"soak: {tally.actions} actions, {tally.readings} readings, {game_seconds / 3600:.1f} h of game time, "
          f"{days} midnights in {len(memory) + 2} runs (one on storage refusing writes), {wall:.1f} s of wall "
          f"time; memory at most "
          f"{mib('first'):.1f} MiB after a run's first book opened, {mib('end'):.1f} MiB at a run's end; "
          f"purchases: {len(tally.bought)} bought, {tally.cancelled} cancelled, {tally.failed} failed; "
          f"{tally.dialog_unlocks} unlocks by the dialog; bought {bought} + granted {granted} - spent {spent} "
          f"({unlocked} unlocks) = {balance}")
    for problem in problems:
        print("soak: " + problem, file=sys.stderr)
    return 1 if problems else 0


def order_problems(log, user, bought, host_state_file):
    """Every order the store sold was credited once and consumed."""
    problems = []
    credited = user.get("creditedOrders", [])
    if len(credited) != len(set(credited)):
        problems.append(f"an order is credited twice: {credited}")
    if len(credited) != min(bought, CREDITED_KEPT):
        problems.append(f"{len(credited)} orders credited, {bought} bought")
    credits = log.count("可以开分,增加票")
    if credits != bought:
        problems.append(f"{credits} credits logged for {bought} purchases")
    sold = set(re.findall(r"Sandbox store: sold order (\S+) of \S+$", log, re.M))
    if not set(credited) <= sold:
        problems.append(f"credited orders the store never sold: {sorted(set(credited) - sold)}")
    left = json.load(open(host_state_file)).get("orders", [])
    if left:
        problems.append(f"the store still holds orders: {[order.get('orderNumber') for order in left]}")
    return problems


if __name__ == "__main__":
    sys.exit(main())
