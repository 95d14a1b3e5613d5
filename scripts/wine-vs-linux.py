#!/usr/bin/env python3
"""The table of scripts/bench-wine.sh: slovar-bench's core rows under wine ÷ on Linux.

    wine-vs-linux.py <linux-1> <wine-1> <wine-2> <linux-2>

Round 1 is Linux then wine, round 2 wine then Linux. For each row and size: the two times, wine
÷ Linux, and wine's ratio to its own yardstick ÷ Linux's ratio to its own (the yardstick reads
the file and writes fresh memory, the same work on both sides, so this ratio leaves out what the
machine was doing). Last, the two threads ÷ one thread ratio on each side.
"""
import sys

ROWS = [
    ("yardstick: read + 4 B fresh memory a byte", "yardstick"),
    ("read, check, store, find equal lines (core)", "read"),
    ("  the same on one thread", "one thread"),
    ("  the same on two threads", "two threads"),
    ("repeated words (each on 12 lines, shuffled)", "repeated, one thread"),
    ("read's steps: the file into fresh memory", "step: the file"),
    ("  4 B fresh memory a byte, prepared", "step: fresh memory"),
    ("  the same split over two threads", "  on two threads"),
    ("  a thread started and joined, µs", "step: a thread, µs"),
    ("count, 5 letters (core)", "count, 5 letters"),
]


def parse(path):
    """The rows of ROWS from one slovar-bench table: label → a value per size."""
    table, sizes = {}, []
    with open(path, encoding="utf-8") as out:
        lines = [line.rstrip("\n") for line in out]
    for line in lines:
        if line.startswith("dictionary lines"):
            sizes = line[len("dictionary lines"):].replace("target", "").split()
    for label, _ in ROWS:
        for line in lines:
            rest = line[len(label):]
            if line.startswith(label) and (not rest or rest[0] == " "):
                values = []
                for cell in rest.split()[: len(sizes)]:
                    try:
                        values.append(float(cell.replace(",", "").rstrip("×")))
                    except ValueError:
                        values.append(None)
                table[label] = values
                break
    return sizes, table


def main():
    linux1, wine1, wine2, linux2 = (parse(p) for p in sys.argv[1:5])
    sizes = linux1[0]
    rounds = [("round 1 (Linux, then wine)", linux1[1], wine1[1]),
              ("round 2 (wine, then Linux)", linux2[1], wine2[1])]
    yard = ROWS[0][0]
    for column, size in enumerate(sizes):
        print(f"\n{size} lines: medians in ms")
        print(f"{'':24}{'round':>7}{'Linux':>10}{'wine':>10}{'wine ÷ Linux':>14}{'÷ own yardsticks':>18}")
        for label, name in ROWS:
            for number, (_, linux, wine) in enumerate(rounds, 1):
                l, w = linux.get(label, [None])[column], wine.get(label, [None])[column]
                ly, wy = linux[yard][column], wine[yard][column]
                ratio = f"{w / l:.2f}×" if l and w else "—"
                own = f"{(w / wy) / (l / ly):.2f}×" if l and w and ly and wy else "—"
                print(f"{name if number == 1 else '':24}{number:>7}{l if l is not None else '—':>10}"
                      f"{w if w is not None else '—':>10}{ratio:>14}{own:>18}")
        for number, (_, linux, wine) in enumerate(rounds, 1):
            one, two = "  the same on one thread", "  the same on two threads"
            parts = []
            for side, t in (("Linux", linux), ("wine", wine)):
                a, b = t.get(one, [None])[column], t.get(two, [None])[column]
                parts.append(f"{side} {b / a:.2f}×" if a and b else f"{side} —")
            print(f"two threads ÷ one, round {number}: " + ", ".join(parts))


if __name__ == "__main__":
    main()
