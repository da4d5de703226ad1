#!/usr/bin/env bash
# Prints the installer executable's size, the DLLs it imports, and the biggest contributors from
# the link map. A benchmark figure, not a test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
exe=$build/installer/setup.exe
map=$build/installer/setup.map
[ -f "$exe" ] || { echo "no $exe: run tools/build.sh first"; exit 1; }
printf 'setup.exe: %d bytes\n' "$(stat -c %s "$exe")"
echo "imports:"; i686-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: /  /p'
if [ -f "$map" ]; then
  echo "largest contributors (bytes kept by the link):"
  /usr/bin/python3 "$top/bench/mapsize.py" "$map" 20
fi
