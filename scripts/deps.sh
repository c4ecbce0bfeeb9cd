#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages that Larkbell needs to build, run and test; with --bench
# also the other mail clients that `make bench` measures beside it.
# Does nothing when everything is present. Installs as root, through sudo where it exists;
# otherwise says in one line what to run as root, and fails.
set -euo pipefail

packages=(
    # build (make runs the two commands)
    build-essential make cmake ninja-build pkg-config clang-format
    # the manual page, written in scdoc's format
    scdoc
    # the clang preset: the lock-rule check and the fuzz targets (libFuzzer)
    clang-14 libclang-rt-14-dev
    # libraries
    qt6-base-dev qt6-tools-dev qt6-l10n-tools qt6-multimedia-dev qt6-svg-dev libx11-dev libbotan-2-dev libssl-dev libgmime-3.0-dev libxml2-dev libsqlite3-dev libgsasl-dev libcurl4-openssl-dev
    # the desktop's keyring (QtKeychain opens libsecret at run time)
    qtkeychain-qt6-dev libsecret-1-0
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev openssl
    # the POP3 server of the integration tests
    dovecot-core dovecot-pop3d
    # run time: xdg-mime names the desktop's default mail program; the window on a Wayland
    # desktop; the screen reader's bus (AT-SPI), which the accessibility test also runs
    xdg-utils qt6-wayland at-spi2-core
    # the install tree's test: the manual page, the completions, the metainfo and desktop entry
    man-db bash-completion zsh fish appstream desktop-file-utils file
    # GUI tests: a private session bus with a mock notification server
    dbus-daemon python3-dbusmock
    # keyring tests: a real Secret Service on a private bus, and secret-tool to look at it
    gnome-keyring libsecret-tools
    # scripts/screenshot: a virtual X display, a tray on it, the capture of its pictures, and
    # the keys that open the options sheet
    xvfb imagemagick x11-utils xdotool python3-xlib
)
if [ "${1:-}" = "--deb" ]; then
    # make deb: building and checking the Debian package
    packages+=(debhelper dpkg-dev lintian mmdebstrap)
fi
if [ "${1:-}" = "--bench" ]; then
    # make bench: the clients measured beside larkbell
    packages+=(fetchmail mpop)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

install=(apt-get install -y --no-install-recommends "${missing[@]}")
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "Missing packages; as root, run: apt-get update && ${install[*]}" >&2
        exit 1
    fi
    sudo_cmd=(sudo)
fi
install+=(-qq)
echo "Installing missing packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive "${install[@]}"
