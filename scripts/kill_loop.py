#!/usr/bin/env python3
"""The app killed with SIGKILL at random moments of a scripted session, and
started again on the same data folder each time.

The rounds take turns, one reading round to two purchase rounds. A reading
round runs a real-time headless session (the hall, then the first book read by
small wheel steps, up in one round and down in the next, with a theme change)
and kills it at a random moment. A purchase round buys a pack in the shop from
a store that says yes at once (`--store buy`, played as fast as the app runs)
and is killed at a random moment of it, or, in the other purchase round, right
when the app logs the credit, so that the kill falls into the save of the
credit or between it and the store's consume. Every third such round the
preference store refuses writes (a folder stands where it writes its next
version, as a full or read-only storage refuses them, for any user): the kill
comes right when the app logs that the credit could not be saved, and the next
start, on storage that takes writes again, must credit the order. After each
kill:

  - the save is readable, and is the last document the app logged as written,
    or the one before it when the kill came while that one was being written;
  - the reading position is at most 5 s old: once the book has been open for
    5 s, the last position written is at most 5 s (and a frame) before the kill;
  - preferences.json and host-state.json are whole JSON, nothing was moved aside
    as damaged, and the installation identifier never changes;
  - every unlock was paid exactly once;
  - an order the store still holds is offered again when the hall opens
    ("QueryOrder"): a short run confirms it, and afterwards the store holds no
    order, every order the store ever sold is credited exactly once (in
    "creditedOrders", which keeps the newest 100, and in the balance, checked
    against every order this loop has seen credited), whether the kill came
    before its credit, between credit and consume, after both, or while the
    storage refused the credit;
  - while the storage refuses writes, the save on disk stays as it was and an
    order sold then stays with the store.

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


PACKS = {"velnor.tickets.20": 20, "velnor.tickets.70": 70, "velnor.tickets.150": 150,
         "velnor.tickets.330": 330}
SHOP_ROWS = ("item1", "item2", "item3", "item4")
CREDIT_LINE = "可以开分,增加票"
NOT_SAVED_LINE = "PayManager: the credit of a purchase could not be saved"
REFUSE_EVERY = 3  # kill-on-credit rounds, one of which has the storage refusing writes
PURCHASE_GAP = 1.25  # wall seconds between the starts of two purchase rounds
FAST_PURCHASE = 0.15  # wall seconds a purchase session takes at full speed, about
# The store's own word of a sale, once the order is kept: its order number and product.
SOLD = re.compile(r"Sandbox store: sold order (\S+) of (\S+)$", re.M)


def purchase_session(number):
    """The shop opened from the hall, a pack bought and its reward counted up (1.7 s), the shop closed."""
    row = SHOP_ROWS[number % len(SHOP_ROWS)]
    return (f"{OPEN_AT} tapnode UIHall/TopBar/btn_money\n"
            f"4.3 tapnode UIShop/Sheet/Packs/{row}\n"
            "4.9 tapnode UIAlert/Panel/Buttons/btn_ok\n"
            "7.2 tapnode UIShop/Sheet/Header/btn_close\n"
            "7.8 quit\n")


def recovery_session(alerts):
    """The hall's query offers the orders left with the store again: its notice, then a success alert for
    each order not yet credited, each confirmed in turn."""
    taps = "".join(f"{OPEN_AT + 0.4 * i:.1f} tapnode UIAlert/Panel/Buttons/btn_ok\n" for i in range(alerts))
    return taps + f"{OPEN_AT + 0.4 * alerts + 0.2:.1f} quit\n"


def refuse_writes(data, refuse):
    """A folder where the preference store writes its next version makes every write fail."""
    planted = os.path.join(data, "preferences.json.tmp")
    if refuse:
        os.makedirs(os.path.join(planted, "full"), exist_ok=True)
    else:
        shutil.rmtree(planted, ignore_errors=True)


def reading_session(reading):
    step = -1 if reading % 2 == 0 else 1
    lines = [f"{OPEN_AT} tapnode cover_sample[1]/Top/btn_play",
             "4.2 tapnode btn_theme",
             f"4.5 tapnode {('btn_white', 'btn_yellow', 'btn_black')[reading % 3]}",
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


def log_since(data, start):
    """What the app logged since the log file was START bytes long, across one rotation."""
    current = open(os.path.join(data, "velnor.log"), "rb").read()
    if len(current) >= start:
        return current[start:].decode("utf-8", "replace")
    previous = os.path.join(data, "velnor.log.1")
    older = open(previous, "rb").read()[start:] if os.path.exists(previous) else b""
    return (older + current).decode("utf-8", "replace")


def kill_on_line(process, data, start, rng, deadline, line):
    """Waits for the app to log the line, then lets it run for up to a few milliseconds more."""
    seen = b""
    with open(os.path.join(data, "velnor.log"), "rb") as log:
        log.seek(start)
        while time.time() < deadline and process.poll() is None:
            seen = seen[-96:] + log.read()
            if line.encode() in seen:
                time.sleep(rng.uniform(0.0, 0.006))
                return
            time.sleep(0.0005)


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
    start_balance = 100
    initial = {
        "userData": {"recharge": start_balance, "takeFreeTicket": 0, "consumeTicket": 0, "takeFreeTicketTime": 0},
        "setting": {"have_run": 1},
        "bookData": [{"bookId": 1, "autoUnlock": 1, "readPos": 16000, "readChapter": 2}],
    }
    subprocess.run([tool, "save", "put", "--data-dir", data], input=json.dumps(initial), text=True, check=True)
    show = lambda: subprocess.run([tool, "save", "show", "--data-dir", data], capture_output=True, text=True)
    stored = json.loads(show().stdout)

    problems, uuid, kills, restarts, torn_writes, stale, moved, refused_rounds = [], None, 0, 0, 0, 0, 0, 0
    sold = {}  # order number -> product
    ever_credited = set()  # every order seen in "creditedOrders", which keeps only the newest
    killed_in = {"before the sale": 0, "after the sale, before the credit": 0, "between credit and consume": 0,
                 "after credit and consume": 0, "while the storage refused the credit": 0}
    log_file = os.path.join(data, "velnor.log")

    def start(script_text, store, realtime):
        script = os.path.join(work, "session.txt")
        open(script, "w").write(script_text)
        return subprocess.Popen(
            [velnor, "--headless", "--data-dir", data, "--input", script, "--store", store,
             "--ntp-server", "127.0.0.1", "--verbose", "--log-saves"] + (["--realtime"] if realtime else []),
            cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def note_log(text):
        for order, product in SOLD.findall(text):
            sold[order] = product

    round_number, last_purchase = -1, 0
    while kills < args.kills and round_number < 3 * args.kills:
        round_number += 1
        # One reading round to two purchase rounds: a purchase plays in a fraction of a second.
        kind = round_number % 3
        buying = kind != 0
        refusing = kind == 2 and (round_number // 3) % REFUSE_EVERY == 1
        refuse_writes(data, refusing)
        log_start = os.path.getsize(log_file) if os.path.exists(log_file) else 0
        if buying:
            # An order number holds the second it was made in, rounded: two purchases in one
            # second share a number, and the second is taken for the first. Purchases start
            # more than a second apart, with room for the app's own start.
            time.sleep(max(0.0, last_purchase + PURCHASE_GAP - time.time()))
            last_purchase = time.time()
            # Played as fast as the app runs: the purchase takes a fraction of a second.
            process = start(purchase_session(round_number), "buy", realtime=False)
        else:
            process = start(reading_session(round_number // 3), "sheet", realtime=True)
        restarts += 1
        started = time.time()
        if not buying:
            time.sleep(rng.uniform(0.3, 11.0))
        elif kind == 1:
            time.sleep(rng.uniform(0.0, FAST_PURCHASE))
        else:
            kill_on_line(process, data, log_start, rng, started + 10.0, NOT_SAVED_LINE if refusing else CREDIT_LINE)
        killed_at = time.time()
        kills += process.poll() is None
        process.send_signal(signal.SIGKILL)
        process.wait()
        refuse_writes(data, False)
        refused_rounds += refusing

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
        left = []
        try:
            state = json.load(open(os.path.join(data, "host-state.json")))
            if uuid not in (None, state["uuid"]):
                problem("the installation identifier changed")
            uuid = state["uuid"]
            left = [order["orderNumber"] for order in state.get("orders", [])]
            # An order kept by a store killed before it could say so is sold too.
            for order in state.get("orders", []):
                sold.setdefault(order["orderNumber"], json.loads(order["receipt"]).get("productId"))
        except (OSError, ValueError, KeyError):
            pass
        shown = show()
        if shown.returncode != 0:
            problem(f"the save is not readable: {shown.stderr.strip()}")
            continue
        now = json.loads(shown.stdout)

        text = log_since(data, log_start)
        note_log(text)
        saves, positions = logged(text)
        # Nothing the app wrote while the storage refused reached the disk.
        candidates = [stored] if refusing else [document for _, document in saves[-2:]] or [stored]
        if len(saves) == 1:
            candidates.append(stored)
        if refusing and now != stored:
            problem("the save changed while the storage refused writes")
        elif now not in candidates:
            problem("the save is neither the last document written nor the one before it")
        elif saves and now != saves[-1][1] and not refusing:
            torn_writes += 1
        opened = started + OPEN_AT
        if not buying and killed_at - opened > POSITION_PERIOD + SLACK:
            last = max(positions, default=0)
            if killed_at - last > POSITION_PERIOD + SLACK:
                stale += 1
                problem(f"the last reading position was written {killed_at - last:.1f} s before the kill")
        position = lambda document: [e.get("readPos") for e in document.get("bookData", []) if e.get("bookId") == 1]
        moved += position(now) != position(stored)

        user = now.get("userData", {})
        unlocks = [c for entry in now.get("bookData", []) for c in entry.get("unlock", [])]
        if len(set(unlocks)) != len(unlocks) or user.get("consumeTicket", 0) != UNLOCK_PRICE * len(unlocks):
            problem(f"unlocks {unlocks} against {user.get('consumeTicket')} tickets spent")

        if buying:
            credited_now = user.get("creditedOrders", [])
            sold_now = SOLD.findall(text)
            moment = ("between credit and consume" if any(o in credited_now for o in left) else
                      "while the storage refused the credit" if refusing and NOT_SAVED_LINE in text else
                      "after the sale, before the credit" if left else
                      "after credit and consume" if sold_now else "before the sale")
            killed_in[moment] += 1
            if refusing and any(order not in left for order, _ in sold_now):
                problem("an order sold while the storage refused writes was consumed")
        if left:
            # The next start offers the orders again; a short run confirms each one not yet credited.
            recovery_start = os.path.getsize(log_file)
            waiting = sum(order not in user.get("creditedOrders", []) for order in left)
            recovery = start(recovery_session(1 + waiting), "buy", realtime=False)
            restarts += 1
            if recovery.wait(timeout=30) != 0:
                problem(f"the run that confirms the order left ({left}) ended with {recovery.returncode}")
            note_log(log_since(data, recovery_start))
            shown = show()
            now = json.loads(shown.stdout) if shown.returncode == 0 else now
            user = now.get("userData", {})
            still = [order["orderNumber"] for order in
                     json.load(open(os.path.join(data, "host-state.json"))).get("orders", [])]
            if still:
                problem(f"the store still holds {still} after the hall offered it again")
        stored = now

        credited = user.get("creditedOrders", [])
        if len(set(credited)) != len(credited):
            problem(f"an order is credited twice: {credited}")
        ever_credited.update(credited)
        lost = sorted(set(sold) - ever_credited)
        if lost:
            problem(f"orders sold and never credited: {lost}")
        unknown = [order for order in credited if order not in sold]
        expected = start_balance + sum(PACKS.get(sold.get(order), 0) for order in ever_credited)
        if unknown or user.get("recharge") != expected:
            problem(f"bought {user.get('recharge')}, expected {expected} for {len(ever_credited)} orders "
                    f"credited, {unknown} never sold")

    print(f"kill loop: {kills} kills in {round_number + 1} rounds, {restarts} starts on one data folder, {torn_writes} kills during a save "
          f"write (the previous save stood), {moved} rounds that moved the stored position, {stale} stale "
          f"positions; {refused_rounds} rounds on storage refusing writes; {len(sold)} purchases, kills during a purchase " +
          ", ".join(f"{count} {moment}" for moment, count in killed_in.items()) +
          f"; {len(problems)} problems")
    for text in problems:
        print("kill loop: " + text, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
