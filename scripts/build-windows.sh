#!/usr/bin/env bash
# Cross-builds Slovar for Windows x86-64 on Debian 12 and packs it into build-windows/ (or
# $SLOVAR_WINDOWS_BUILD_DIR): slovar-<version>-windows-x64.zip, a folder that runs where it is
# unpacked, and slovar-<version>-setup.exe, a setup program for the current user.
# Installs what is missing. Qt for Windows comes from ../shared/windows/ beside the repository
# when it is there, and is otherwise built from Debian's source package (scripts/build-qt-windows.sh).
#   SLOVAR_WINDOWS_TESTS=1   builds the tests and the benchmark too (scripts/test-windows.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SLOVAR_WINDOWS_BUILD_DIR:-$root/build-windows}
tests=${SLOVAR_WINDOWS_TESTS:-0}

# The host's Qt brings moc, rcc and uic of the same version; hunspell-ru the dictionaries;
# libqt6core6's copyright and the common licences are shipped as the licence texts.
# python3 packs the zip: Debian's zip marks no name as UTF-8.
"$root/scripts/deps.sh" g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
    mingw-w64-common qt6-base-dev-tools nsis python3 xz-utils

mkdir -p "$build"
qt=$("$root/scripts/qt-windows.sh" "$build")

# The tests only when asked for: a build folder keeps what it was configured with.
testing=()
if [ "$tests" = 1 ]; then
    testing=(-DBUILD_TESTING=ON -DSLOVAR_BUILD_BENCH=ON -DCMAKE_CROSSCOMPILING_EMULATOR="$root/cmake/wine-run.sh")
elif [ ! -f "$build/CMakeCache.txt" ]; then
    testing=(-DBUILD_TESTING=OFF -DSLOVAR_BUILD_BENCH=OFF)
fi
cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_PREFIX_PATH="$qt" -DQT_HOST_PATH=/usr \
    -DCMAKE_BUILD_TYPE=Release "${testing[@]}"
cmake --build "$build" --parallel "$(nproc)"

# The folder the zip and the setup program ship.
version=$(sed -n 's/^project(slovar VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
name="slovar-$version"
stage="$build/stage/$name"
rm -rf "$build/stage"
cmake --install "$build" --prefix "$stage" --strip >/dev/null
# The runtime DLLs come with their debugging symbols: libstdc++ alone is 23 MB with them.
find "$stage" -name '*.dll' -exec x86_64-w64-mingw32-strip --strip-unneeded {} +

zip="$build/$name-windows-x64.zip"
rm -f "$zip"
python3 "$root/scripts/pack-zip.py" "$zip" "$build/stage" "$name"

# What the uninstaller removes: the files the setup installs, by name, then their folders,
# deepest first (NSIS's RMDir leaves a folder that is not empty).
uninstall_list="$build/uninstall-list.nsh"
nsis_path() { sed -e 's|^\./||' -e 's|/|\\|g' -e 's|\$|$$|g'; }
{
    (cd "$stage" && find . -type f | LC_ALL=C sort | nsis_path) | while IFS= read -r f; do
        printf 'Delete "$INSTDIR\\%s"\n' "$f"
    done
    (cd "$stage" && find . -mindepth 1 -type d | LC_ALL=C sort -r | nsis_path) | while IFS= read -r d; do
        printf 'RMDir "$INSTDIR\\%s"\n' "$d"
    done
} >"$uninstall_list"

setup="$build/$name-setup.exe"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSOURCE="$stage" -DUNINSTALL_LIST="$uninstall_list" \
    -DICON="$root/packaging/windows/slovar.ico" -DOUTFILE="$setup" \
    "$root/packaging/windows/slovar.nsi"

ls -l "$zip" "$setup"
