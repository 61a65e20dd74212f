#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, when any is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang clang-format clang-tidy libclang-rt-14-dev pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-image-formats-plugins libxcb1-dev
  xvfb xauth x11-utils x11-xserver-utils xdotool trayer feh imagemagick fonts-dejavu-core
  libglib2.0-dev libglib2.0-bin gsettings-desktop-schemas cinnamon-desktop-data mate-desktop-common
  dconf-service dconf-gsettings-backend dbus-daemon
  desktop-file-utils iproute2 locales strace
  dpkg-dev fakeroot lintian appstream
  xfconf libxfconf-0-3 qt6ct
  libical-dev qtkeychain-qt6-dev libsecret-1-0
  radicale apache2-utils python3-bcrypt python3-caldav curl
)

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The date tests run once more under German regional settings, which Debian does not generate.
if ! locale -a | grep -qix 'de_DE\.utf-\?8'; then
  echo "Generating the locale de_DE.UTF-8"
  "${sudo[@]}" sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -qx 'de_DE.UTF-8 UTF-8' /etc/locale.gen ||
    echo 'de_DE.UTF-8 UTF-8' | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
  "${sudo[@]}" locale-gen >/dev/null
fi
