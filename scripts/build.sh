#!/usr/bin/env bash
# Configures and builds one variant: scripts/build.sh DIR [release|sanitize|tsan]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$root/build"}
variant=${2:-release}
flags=(-G Ninja -DCMAKE_BUILD_TYPE=Release)
[ "$variant" = sanitize ] && flags=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_SANITIZE=ON)
[ "$variant" = tsan ] && flags=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_TSAN=ON)
cmake -S "$root" -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j"${ZV_JOBS:-$(nproc)}"
