#!/usr/bin/env bash
# Installs real desktops (large: a few hundred MB) and runs the whole-desktop end-to-end tests,
# which start each desktop under Xvfb with the real program in it and read the panel back from
# the screen. scripts/test.sh skips these tests for every desktop that is not installed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
"$root/scripts/deps.sh"

packages=(openbox xfdesktop4 pcmanfm pcmanfm-qt)
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${packages[@]}"

"$root/scripts/build.sh" "$build"
TASKLUME_WHOLE_DESKTOPS=1 ctest --test-dir "$build" --output-on-failure -R '^e2e_desktops$' -V
