#!/usr/bin/env bash
# Kills the running instance at spread moments of a told "tasklume add" and "tasklume remove 1",
# TRIES times each (120 unless given), and prints what became of the commands: none may be
# applied twice, none lost once it was answered. kill-during-commands.sh [BUILD] [TRIES]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
export TASKLUME_KILL_TRIES=${2:-120}
"$build/bin/test_single_instance" aKilledInstanceNeitherDoublesNorLosesACommand 2>&1 |
  grep -E 'QINFO|FAIL|Loc:|Totals' | sed -e 's/^QINFO *: [^)]*) //'
