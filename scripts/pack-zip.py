#!/usr/bin/env python3
"""Packs a folder into a zip whose non-ASCII names are marked as UTF-8.

    pack-zip.py <zip> <parent folder> <folder name>

Every entry's name starts with <folder name>/. Python's zipfile writes a name that is not
ASCII in UTF-8 with the general-purpose flag bit 11 set, which Windows' own "Extract all" and
every unzipper that follows the format read right; Debian's zip sets it for none.
"""
import os
import sys
import zipfile


def main():
    archive, parent, name = sys.argv[1:4]
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as out:
        for folder, folders, files in os.walk(os.path.join(parent, name)):
            folders.sort()
            out.write(folder, os.path.relpath(folder, parent))
            for file in sorted(files):
                path = os.path.join(folder, file)
                out.write(path, os.path.relpath(path, parent))


if __name__ == "__main__":
    main()
