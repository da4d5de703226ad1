#!/usr/bin/env bash
# Configures and builds everything (product, tools and tests) for 32-bit Windows.
#   BUILD_DIR (default build/)  DEPS_DIR (default build/deps: the cached liblzma)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
deps=${DEPS_DIR:-$top/build/deps}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-i686-mingw.cmake" \
        -DKX_DEPS_DIR="$deps" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j"$(nproc)" "$@"
