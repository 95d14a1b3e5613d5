#!/usr/bin/env bash
# Prints the folder of Qt for Windows (MinGW-w64, x86-64) to build against, unpacked into
# <build folder>/qt6-mingw: from ../shared/windows/ beside the repository when it is there,
# otherwise from the archive scripts/build-qt-windows.sh makes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: qt-windows.sh BUILD_FOLDER}
archive=qt6.4.2-mingw-w64-x86_64.tar.xz
shared="$root/../shared/windows"
made=${SLOVAR_QT_WINDOWS_WORK:-$root/build-qt-windows}

if [ -f "$shared/$archive" ]; then
    (cd "$shared" && sha256sum --quiet -c "$archive.sha256") >&2
    source="$shared/$archive"
else
    if [ ! -f "$made/$archive" ]; then
        echo "No $shared/$archive: building Qt for Windows from Debian's source package (about 40 minutes on 2 cores)" >&2
        "$root/scripts/build-qt-windows.sh" "$made" >&2
    fi
    source="$made/$archive"
fi

# Unpacked again only when the archive is another one.
stamp=$(sha256sum "$source" | cut -d' ' -f1)
if [ "$(cat "$build/qt6-mingw/.archive" 2>/dev/null)" != "$stamp" ]; then
    rm -rf "$build/qt6-mingw"
    tar -xJf "$source" -C "$build"
    echo "$stamp" > "$build/qt6-mingw/.archive"
fi
echo "$build/qt6-mingw"
