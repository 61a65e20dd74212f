#!/usr/bin/env bash
# Installs real desktops (large: about a gigabyte with Plasma) and runs the whole-desktop
# end-to-end tests, which start each desktop under Xvfb (sway headless) with the real program in
# it and read the panel back from the screen. scripts/test.sh skips these tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
"$root/scripts/deps.sh"

packages=(
  openbox xfdesktop4 pcmanfm pcmanfm-qt
  plasma-workspace plasma-desktop kactivitymanagerd qdbus-qt5 kde-cli-tools kwin-x11
  sway swaybg grim qt6-wayland
  gnome-shell mutter gnome-screenshot libgl1-mesa-dri gsettings-desktop-schemas dconf-gsettings-backend
)
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${packages[@]}"

"$root/scripts/build.sh" "$build"

# sway and Plasma refuse root or break under it; as root, the desktops run as a user made for
# this run alone, so that ending its processes touches no one else's.
if [ "$(id -u)" -eq 0 ]; then
  user=tasklume-desk-$$
  useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
  trap 'userdel "$user"' EXIT
  export TASKLUME_DESKTOP_USER=$user
fi
TASKLUME_WHOLE_DESKTOPS=1 ctest --test-dir "$build" --output-on-failure -R '^e2e_desktops$' -V
# The figures: each desktop's backend, from a changed list to the picture shown, beside its tool.
"$build/bin/bench_desktops"
