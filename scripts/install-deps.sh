#!/usr/bin/env bash
# Installs the Debian packages the project needs; quiet and quick when all are there.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    qt6-base-dev libgl-dev libglib2.0-dev
    qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
    libicu-dev libjpeg62-turbo-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth xdotool x11-utils openbox
    fonts-liberation2
    clang libclang-rt-14-dev
    qt6-svg-dev help2man desktop-file-utils appstream man-db
    qt6-wayland sway grim
    qt6-base-private-dev
    dbus dbus-x11 at-spi2-core python3-pyatspi xdg-utils
    convmv lintian
    pcmanfm libfm-modules
    fuse3 libfuse3-dev libxcb-damage0-dev libxcb-xtest0-dev
    libarchive-dev xorriso
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
