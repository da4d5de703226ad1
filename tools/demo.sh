#!/usr/bin/env bash
# The main job: sets up the machine (skipping what is there), builds the installer, makes a
# sample installer with the payload builder, installs the sample product silently under Wine,
# shows "Install.log" and the Uninstall entry, uninstalls it and shows that nothing is left.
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
/usr/bin/python3 "$top/tools/payload/mkpayload.py" --stub "$build/installer/setup.exe" \
  --product "$top/tools/payload/sample.json" --out "$bin/sample-setup.exe"
cp "$build/tools/boxwatch.exe" "$bin/"
cd "$WINEPREFIX/drive_c"

product='Sample Product'
folder="Program Files/$product"
winfolder="C:\\Program Files\\$product"
key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"

run() {  # a verbatim command line under the dialog watcher; prints what the user would see
  BOXWATCH_COMMAND_LINE="$*" wine 'C:\kxbin\boxwatch.exe' -- x \
    | /usr/bin/python3 -c 'import json,sys
for line in sys.stdin:
    r = json.loads(line)
    if "caption" in r:
        print("  [%s] %s (pressed %s)" % (r["caption"], r["text"].replace("\r\n", " / "), r["pressed"]))
    elif "exit" in r:
        print("  exit code: %d" % r["exit"])' || true
}

echo "sample installer: $(stat -c %s "$bin/sample-setup.exe") bytes (setup.exe $(stat -c %s "$build/installer/setup.exe") bytes)"
echo
echo "== install: C:\\kxbin\\sample-setup.exe /silent"
run 'C:\kxbin\sample-setup.exe /silent'
echo
echo "== installed files under $winfolder"
(cd "$folder" && find . -type f | sort | sed 's|^\./|  |')
echo
echo "== Install.log"
sed 's/^\xEF\xBB\xBF//; s/\r$//; s/^/  /' "$folder/Install.log"
echo
echo "== Uninstall entry $key"
wine reg query "$key" 2>/dev/null | tr -d '\r' | sed -n 's/^    /  /p'
echo
echo "== uninstall: \"$winfolder\\Uninstall.exe\" /u:\"$product\""
run "\"$winfolder\\Uninstall.exe\" /u:\"$product\""
for _ in $(seq 40); do [ -e "$folder" ] || break; sleep 0.25; done
echo
echo "== what is left"
if [ -e "$folder" ]; then echo "  $winfolder still holds:"; find "$folder" | sed 's/^/    /'; else echo "  $winfolder: gone"; fi
if wine reg query "$key" >/dev/null 2>&1; then echo "  $key: still there"; else echo "  $key: gone"; fi
