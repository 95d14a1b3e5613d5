#!/usr/bin/env bash
# Cross-builds Qt 6.4.2 for Windows x86-64 (qtbase: Core, Gui, Widgets, Test, the windows
# platform plugin, the Windows style, the icon plugin) with Debian 12's MinGW-w64 from Debian's
# own qt6-base source package, as ../shared/windows/ holds it: for a machine without that folder.
# Result: <work>/qt6.4.2-mingw-w64-x86_64.tar.xz (unpacks to qt6-mingw/). About 40 minutes on
# 2 cores, at the lowest priority.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
W=${1:-$root/build-qt-windows}
mkdir -p "$W"
W=$(cd "$W" && pwd)
NICE=(nice -n 19 ionice -c3)
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

# 1. The source package and the tools.
if ! grep -rqs '^Types: deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    "${as_root[@]}" tee /etc/apt/sources.list.d/debian-src.sources >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    "${as_root[@]}" apt-get update -qq
fi
"$root/scripts/deps.sh" g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64 cmake ninja-build \
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n dpkg-dev xz-utils

src="$W/src/qt6-base-6.4.2+dfsg"
if [ ! -d "$src" ]; then
    mkdir -p "$W/src"
    (cd "$W/src" && apt-get source -qq qt6-base=6.4.2+dfsg-10)
fi

# 2. The +dfsg tarball keeps every bundled library the Windows build uses (zlib, libpng, pcre2,
# harfbuzz-ng, double-conversion, md4c, freetype); it lacks wintab, so tablet events are off.
# Qt 6.4.2 with Direct2D off still refers to the DirectWrite font database in the windows
# plugin, which Gui builds only with Direct2D: the plugin then takes its GDI font database.
f="$src/src/plugins/platforms/windows/qwindowsintegration.cpp"
grep -q 'directwrite3) && QT_CONFIG(direct2d)' "$f" ||
    sed -i 's/^#if QT_CONFIG(directwrite3)$/#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/' "$f"

# 3. Configure with the project's toolchain file; moc, rcc and uic from Debian's Qt (the same 6.4.2).
rm -rf "$W/qt-build" "$W/qt6-mingw"
mkdir -p "$W/qt-build"
start=$SECONDS
"${NICE[@]}" cmake -G Ninja -S "$src" -B "$W/qt-build" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_INSTALL_PREFIX="$W/qt6-mingw" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DINPUT_opengl=no -DFEATURE_opengl=OFF \
    -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_vulkan=OFF \
    -DFEATURE_direct2d=OFF -DFEATURE_tabletevent=OFF -DFEATURE_zstd=OFF -DFEATURE_icu=OFF \
    -DFEATURE_freetype=OFF -DFEATURE_fontconfig=OFF -DFEATURE_jpeg=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_png=OFF -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_textmarkdownreader=OFF

# 4. Build and install, with Qt's own Russian strings (the .qm files are the same everywhere).
"${NICE[@]}" ninja -C "$W/qt-build" -j"$(nproc)"
"${NICE[@]}" ninja -C "$W/qt-build" install >/dev/null
mkdir -p "$W/qt6-mingw/translations"
cp /usr/share/qt6/translations/qtbase_ru.qm "$W/qt6-mingw/translations/"
echo "Qt for Windows built in $((SECONDS - start)) s"
(cd "$W" && "${NICE[@]}" tar -cJf qt6.4.2-mingw-w64-x86_64.tar.xz qt6-mingw)
ls -l "$W/qt6.4.2-mingw-w64-x86_64.tar.xz"
