#!/usr/bin/env bash
# Sets up the machine (skipping what is there), builds, and runs the whole test suite under
# Wine in a fresh prefix of its own. Extra arguments go to ctest (e.g. -R kx_core).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
export BUILD_DIR=$build
"$top/tools/setup.sh"
"$top/tools/build.sh"
. "$top/tools/wine-env.sh"
trap kx_wine_down EXIT
kx_wine_up "$build" "test-$$"
export KX_SOURCE_DIR=$top KX_BUILD_DIR=$build
cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"
