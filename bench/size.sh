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
  echo "largest contributors (bytes of .text/.data/.rdata kept):"
  awk '/^ \.(text|data|rdata)/ && NF>=4 && $3 ~ /^0x/ { sz=strtonum($3); f=$4; sub(/.*\//,"",f); s[f]+=sz }
       END { for (f in s) printf "%10d  %s\n", s[f], f }' "$map" | sort -rn | head -15
fi
