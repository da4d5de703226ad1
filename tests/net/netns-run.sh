#!/bin/sh
# Runs one network test program in a network namespace of its own: only loopback, up, with a
# resolv.conf naming 127.0.0.1, the loopback peers of peers.py, and a Wine prefix whose
# wineserver starts inside the namespace (a server outside would open the sockets outside).
#   netns-run.sh <build-dir> <program.exe> [arguments...]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${KX_IN_NETNS:-}" ]; then
  KX_IN_NETNS=1 exec unshare --net --mount --propagation private "$0" "$@"
fi
build=$1; shift
exe=$1; shift
top=$(cd "$here/../.." && pwd)

ip link set lo up
work=$(mktemp -d "$build/netns.XXXXXX")
echo "nameserver 127.0.0.1" > "$work/resolv.conf"
mount --bind "$work/resolv.conf" /etc/resolv.conf
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY no_proxy NO_PROXY all_proxy ALL_PROXY

"${KX_PYTHON:-python3}" "$here/peers.py" "$work/ready" > "$work/peers.log" 2>&1 &
peers=$!

. "$top/tools/wine-env.sh"
kx_wine_template "$build"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEARCH=win32 DISPLAY= LC_ALL=C.UTF-8
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  kill "$peers" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# Hard links keep the copy cheap (the system folders are large and only read); the registry
# and the user profiles, which get written, are real copies.
cp -al "$build/wine-template" "$WINEPREFIX"
for f in "$WINEPREFIX"/*.reg; do
  rm -f "$f" && cp -p "$build/wine-template/$(basename "$f")" "$f"
done
rm -rf "$WINEPREFIX/drive_c/users" && cp -a "$build/wine-template/drive_c/users" "$WINEPREFIX/drive_c/users"
for l in "$WINEPREFIX"/dosdevices/*; do
  case $(readlink "$l") in /|/root*|/home*) rm -f "$l";; esac
done
i=0
while [ ! -f "$work/ready" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
wineserver -p </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
status=0
"$top/tools/wine-exec.sh" "$exe" "$@" || status=$?
exit $status
