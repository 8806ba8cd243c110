#!/usr/bin/env bash
# Installs what the build, the program and its tests need on Debian 12, when it is missing.
set -euo pipefail

packages=(build-essential cmake lld qt6-base-dev libqscintilla2-qt6-dev zlib1g-dev
          fonts-sixtyfour fonts-unifont time fonts-liberation fonts-dejavu-core xvfb xauth x11-apps imagemagick xdotool
          cc1541 cbmconvert e2fsprogs chromium cmark poppler-utils
          desktop-file-utils shared-mime-info appstream libxml2-utils groff-base
          debhelper dpkg-dev lintian)
if [ "${WITH_CLANG:-0}" = 1 ]; then packages+=(clang libclang-rt-14-dev); fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
# Another apt-get or dpkg at work (an unattended upgrade, another checkout's set-up) is waited for.
apt="$(cd "$(dirname "$0")" && pwd)/apt-get.sh"
$sudo "$apt" update -qq
$sudo "$apt" install -y -qq --no-install-recommends "${missing[@]}"
