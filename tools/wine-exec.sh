#!/bin/sh
# Runs a program of the build inside the test prefix. The prefix has no drive mapped to the host,
# so the program is copied into drive_c and started by its C:\ path.
set -e
exe=$1; shift
: "${WINEPREFIX:?run inside tools/test.sh (no test prefix set)}"
dir=$WINEPREFIX/drive_c/kxbin
mkdir -p "$dir"
name=$(basename "$exe")
if ! cmp -s "$exe" "$dir/$name"; then
  cp "$exe" "$dir/$name.$$" && mv -f "$dir/$name.$$" "$dir/$name"
fi
cd "$WINEPREFIX/drive_c"
exec wine "C:\\kxbin\\$name" "$@"
