#!/usr/bin/env bash
# Races an outside rewrite of list.cfg and pref.cfg against every kind of save, ROUNDS rounds each
# (1000 unless given), and prints what each kind met: outside-writer-race.sh [BUILD] [ROUNDS]
set -euo pipefail
build=${1:-build}
TASKLUME_RACE_ROUNDS=${2:-1000} QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 \
  "$build/bin/test_outside_writer" 2>&1 | grep -E 'rounds|FAIL|Totals'
