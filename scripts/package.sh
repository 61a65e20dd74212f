#!/usr/bin/env bash
# Installs what is missing, builds, and writes the Debian package build/tasklume_<version>_<arch>.deb.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" "$root/build"
cd "$root/build"
cpack >/dev/null
ls "$root"/build/tasklume_*.deb
