#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once as GCC builds it, once more as clang
# builds it under AddressSanitizer and UndefinedBehaviorSanitizer, whose sources clang-tidy checks.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
jobs=$(nproc)

# Code that does not keep the project's layout fails before anything is built.
"$root/scripts/format.sh" --check

"$root/scripts/build.sh" "$root/build"
ctest --test-dir "$root/build" --output-on-failure --parallel "$jobs"

# So that both compilers build every change, the second build is clang's.
"$root/scripts/build.sh" "$root/build-clang-asan" -DTASKLUME_SANITIZE=ON -DCMAKE_CXX_COMPILER=clang++
"$root/scripts/tidy.sh" "$root/build-clang-asan" "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$root/tests/lsan.supp" \
  ctest --test-dir "$root/build-clang-asan" --output-on-failure --parallel "$jobs"
