#!/usr/bin/env bash
# The main job: sets up the machine (skipping what is there), builds the installer and runs it
# under Wine in a prefix of its own, printing what the user sees.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
export BUILD_DIR=$build
"$top/tools/setup.sh"
"$top/tools/build.sh" >/dev/null
. "$top/tools/wine-env.sh"
trap kx_wine_down EXIT
kx_wine_up "$build" "demo"
bin=$WINEPREFIX/drive_c/kxbin
mkdir -p "$bin"
cp "$build/installer/setup.exe" "$build/tools/boxwatch.exe" "$bin/"
cd "$WINEPREFIX/drive_c"

watch() {  # runs the installer with a verbatim command line, pressing the default buttons
  BOXWATCH_COMMAND_LINE="C:\\kxbin\\setup.exe $*" wine 'C:\kxbin\boxwatch.exe' -- 'C:\kxbin\setup.exe' \
    | /usr/bin/python3 -c 'import json,sys
for line in sys.stdin:
    r = json.loads(line)
    if "caption" in r:
        print("  [%s]" % r["caption"])
        for t in r["text"].split("\r\n"): print("    " + t)
        print("  buttons: %s" % " ".join(r["buttons"]))
    elif "exit" in r:
        print("  exit code: %d" % r["exit"])' || true
}

echo "setup.exe $(stat -c %s "$build/installer/setup.exe") bytes"
echo
echo "== setup.exe /? (an atom it does not know: the usage box)"
watch "/?"
echo
echo "== setup.exe (no installation data appended)"
watch ""
