#!/usr/bin/env bash
# Runs clang-tidy with the project's .clang-tidy over the project's own sources and headers, as
# the clang build in DIR compiles them: tidy.sh DIR [JOBS]. Fails on any finding.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
jobs=${2:-$(nproc)}
# The project's folders, not the build's generated files; the root's path is taken literally.
literal_root=$(printf '%s' "$root" | sed 's/[][\\.*^$+?(){}|]/\\&/g')
own="^$literal_root/(app|bench|common|forms|model|platform|sync|tests|tools|tour)/"
# Each file's command line and clang's count of the warnings it hid say nothing; findings stay.
run-clang-tidy -p "$dir" -j "$jobs" -quiet -header-filter="$own" "$own" 2>&1 |
  sed -E '/^clang-tidy(-[0-9]+)? |^(\x1b\[[0-9;]*m)*[0-9]+ warnings? generated\.$/d'
