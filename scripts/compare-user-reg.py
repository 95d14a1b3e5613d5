#!/usr/bin/env python3
"""Compares two copies of a wine prefix's user.reg (HKEY_CURRENT_USER as text).

    compare-user-reg.py <before> <after> <word>...

Fails when the key HKCU\\Software\\QtProject or anything below it is new or changed, or when a
key or value that is new or changed names one of the words (the program, its folders). Wine's
own keys and the system file dialog's recent lists (Explorer's ComDlg32) are not the program's.
"""
import re
import sys

NOT_OURS = ("software\\wine\\", "software\\microsoft\\windows\\currentversion\\explorer\\comdlg32")


def read_keys(path):
    keys = {}
    current = None
    with open(path, encoding="utf-8", errors="replace") as reg:
        for line in reg:
            line = line.rstrip("\n")
            header = re.match(r"^\[(.*)\](?: \d+)?$", line)
            if header:
                current = header.group(1).replace("\\\\", "\\")
                keys[current] = set()
            elif current is not None and line and not line.startswith("#"):
                keys[current].add(line)
    return keys


def unescape(text):
    # user.reg writes characters beyond ASCII as \xNNN.
    return re.sub(r"\\x([0-9a-fA-F]{1,4})", lambda m: chr(int(m.group(1), 16)), text)


def main():
    before, after = read_keys(sys.argv[1]), read_keys(sys.argv[2])
    words = [w.lower() for w in sys.argv[3:]]
    problems = []
    for key, values in after.items():
        changed = values - before.get(key, set())
        if key not in before:
            changed = changed or {"(a new key)"}
        if not changed:
            continue
        readable = unescape(key).lower()
        if readable == "software\\qtproject" or readable.startswith("software\\qtproject\\"):
            problems.append(f"[{unescape(key)}] {sorted(changed)}")
        elif not readable.startswith(NOT_OURS):
            named = [v for v in changed if any(w in unescape(v).lower() for w in words)]
            if any(w in readable for w in words):
                named = sorted(changed)
            if named:
                problems.append(f"[{unescape(key)}] {sorted(named)}")
    for problem in problems:
        print(f"written to the registry: {problem}", file=sys.stderr)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
