#!/usr/bin/env bash
# Set-up of Ярвень on a Debian 12 machine: installs the missing Debian packages, builds, and then
#   run       starts the program on its default folders (building only what running needs),
#   test      runs every test;
#   packages  only installs the missing Debian packages and generates the users' locale.
# Runs as root without a terminal; as another user it uses sudo for the package step.
set -euo pipefail

mode=${1:-}
case "$mode" in
    run|test|packages) ;;
    *) echo "usage: $0 run|test|packages" >&2; exit 2 ;;
esac

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${YARVEN_BUILD_DIR:-$top/build}

packages=(
    build-essential cmake ninja-build ccache mold pkg-config
    qt6-base-dev libgl-dev libboost-context-dev valgrind
    libsqlite3-dev sqlite3 unixodbc-dev libsqliteodbc libcrypt-dev
    postgresql odbc-postgresql
    libgtest-dev libgmock-dev libbenchmark-dev
    clang python3
    libhunspell-dev hunspell-ru
    libxml2-dev
    qt6-translations-l10n tango-icon-theme
    libmagick++-dev libmagickcore-6.q16-6-extra
    libreoffice-calc-nogui python3-uno
    locales
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
if ((${#missing[@]})); then
    echo "Installing Debian packages: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    if ! "${sudo[@]}" apt-get update -qq; then
        echo "error: apt-get update failed; cannot install: ${missing[*]}" >&2
        exit 1
    fi
    if ! "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
        echo "error: these Debian packages could not be installed: ${missing[*]}" >&2
        exit 1
    fi
fi

# The users' locale, under which every test runs (cmake/Yarven.cmake).
if ! grep -qix 'ru_RU\.utf-\?8' <<<"$(locale -a 2>/dev/null || true)"; then
    echo "Generating the locale ru_RU.UTF-8"
    # Debian lists it in /etc/locale.gen commented out: the line is taken in, or added.
    if [ -f /etc/locale.gen ]; then
        "${sudo[@]}" sed -i -E 's/^#[[:space:]]*(ru_RU\.UTF-8 UTF-8)[[:space:]]*$/\1/' /etc/locale.gen
    fi
    if ! grep -qx 'ru_RU.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
        echo 'ru_RU.UTF-8 UTF-8' | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
    fi
    if ! "${sudo[@]}" locale-gen; then
        echo "error: the locale ru_RU.UTF-8 could not be generated" >&2
        exit 1
    fi
fi

[ "$mode" = packages ] && exit 0

jobs=$(nproc)
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

if [ "$mode" = run ]; then
    # Only what running needs: the program, its system store and the installer's tool.
    cmake --build "$build" -j "$jobs" --target yarven_program
    exec "$build/app/yarven" "${@:2}"
fi

cmake --build "$build" -j "$jobs"

cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" "${@:2}"
