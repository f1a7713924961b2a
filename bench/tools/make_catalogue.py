#!/usr/bin/env python3
"""Makes an asset folder whose catalogue has BOOKS books, for the whole-app figures.

    make_catalogue.py BOOKS OUT_DIR [--assets DIR] [--covers DIR]

OUT_DIR links every entry of the source assets except config/ and cover/; its
config/books.txt repeats the shipped books with new ids and titles, and each
book has a cover file of its own (copies of the built covers), so that nothing
is shared between books that a real catalogue would not share. Never shipped.
"""
import argparse
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", ".."))


def read_books(assets):
    with open(os.path.join(assets, "config", "books.txt"), encoding="utf-8") as f:
        text = f.read()
    head, rest = text.split("[books]\n", 1)
    rows, tail = rest.split("[end]", 1)
    return head, [row.split("\t") for row in rows.splitlines() if row.strip()], tail


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("books", type=int)
    parser.add_argument("out")
    parser.add_argument("--assets", default=os.path.join(SOURCE, "assets"))
    parser.add_argument("--covers", default=os.path.join(SOURCE, "build", "release", "assets", "cover"))
    args = parser.parse_args()

    head, shipped, tail = read_books(args.assets)
    covers = sorted(f for f in os.listdir(args.covers) if f.endswith(".png") and f != "placeholder.png")
    if not shipped or not covers:
        sys.exit("make_catalogue: no books or no built covers (build the app first)")

    shutil.rmtree(args.out, ignore_errors=True)
    os.makedirs(os.path.join(args.out, "config"))
    os.makedirs(os.path.join(args.out, "cover"))
    for entry in os.listdir(args.assets):
        if entry not in ("config", "cover"):
            os.symlink(os.path.abspath(os.path.join(args.assets, entry)), os.path.join(args.out, entry))
    for entry in os.listdir(os.path.join(args.assets, "config")):
        if entry != "books.txt":
            os.symlink(os.path.abspath(os.path.join(args.assets, "config", entry)),
                       os.path.join(args.out, "config", entry))

    rows = []
    for n in range(args.books):
        row = list(shipped[n % len(shipped)])
        cover = "gen%04d" % (n + 1)
        shutil.copyfile(os.path.join(args.covers, covers[n % len(covers)]),
                        os.path.join(args.out, "cover", cover + ".png"))
        row[0] = str(n + 1)
        row[1] = "%s %d" % (row[1], n + 1)
        row[2] = cover
        rows.append("\t".join(row))
    with open(os.path.join(args.out, "config", "books.txt"), "w", encoding="utf-8") as f:
        f.write(head + "[books]\n" + "\n".join(rows) + "\n[end]" + tail)


if __name__ == "__main__":
    main()
