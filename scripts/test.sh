#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a release build and
# an AddressSanitizer + UndefinedBehaviorSanitizer build, warnings as errors in both.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
jobs=$(nproc)
for variant in release sanitize; do
  dir="$root/build-$variant"
  echo "== $variant build"
  "$root/scripts/build.sh" "$dir" "$variant"
  echo "== $variant tests"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 600
done
