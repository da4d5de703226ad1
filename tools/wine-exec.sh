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
# Test data that a test names in KX_FIXTURE_DIR (a host folder) is mirrored into the prefix
# and handed to the program as KX_FIXTURES (its C:\ path).
if [ -n "${KX_FIXTURE_DIR:-}" ]; then
  fx=$WINEPREFIX/drive_c/kxfixtures/$(basename "$KX_FIXTURE_DIR")
  mkdir -p "$WINEPREFIX/drive_c/kxfixtures"
  (
    flock 9
    if ! cmp -s "$KX_FIXTURE_DIR/stamp" "$fx/stamp" 2>/dev/null; then
      rm -rf "$fx" && cp -r "$KX_FIXTURE_DIR" "$fx"
    fi
  ) 9>"$WINEPREFIX/drive_c/kxfixtures/.lock"
  export KX_FIXTURES="C:\\kxfixtures\\$(basename "$KX_FIXTURE_DIR")"
fi
cd "$WINEPREFIX/drive_c"
exec wine "C:\\kxbin\\$name" "$@"
