#!/usr/bin/env python3
"""Checks the Windows zip as an unzipper that follows the format reads it.

    check-zip.py <zip> <folder name>

Every entry with a non-ASCII name has general-purpose flag bit 11 (UTF-8) set, every entry lies
in <folder name>/, and the program and the ready-made dictionaries are there under their names.
"""
import sys
import zipfile

UTF8_FLAG = 0x800


def main():
    archive, name = sys.argv[1:3]
    problems = []
    with zipfile.ZipFile(archive) as zip_file:
        entries = zip_file.infolist()
        names = {entry.filename for entry in entries}
        for entry in entries:
            if not entry.filename.isascii() and not entry.flag_bits & UTF8_FLAG:
                problems.append(f"{entry.filename!r}: flags {entry.flag_bits:#06x}, no UTF-8 bit")
            if not entry.filename.startswith(name + "/"):
                problems.append(f"{entry.filename!r}: outside {name}/")
        for expected in ("slovar.exe", "Словари/", "Словари/начальные формы.txt",
                         "Словари/все формы.txt", "Словари/существительные.txt"):
            if f"{name}/{expected}" not in names:
                problems.append(f"no entry {name}/{expected}")
        if zip_file.testzip() is not None:
            problems.append(f"a damaged entry: {zip_file.testzip()}")
    for problem in problems:
        print(f"{archive}: {problem}", file=sys.stderr)
    if problems:
        sys.exit(1)
    print(f"{archive}: {len(entries)} entries, every non-ASCII name marked as UTF-8")


if __name__ == "__main__":
    main()
