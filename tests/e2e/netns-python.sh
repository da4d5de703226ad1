#!/bin/sh
# Runs an end-to-end test module in a network namespace of its own (only loopback, up), with a
# Wine prefix whose wineserver starts inside it, so that the installer's requests reach only the
# servers the test starts on 127.0.0.1.
#   netns-python.sh <build-dir> <module>
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${KX_IN_NETNS:-}" ]; then
  KX_IN_NETNS=1 exec unshare --net --mount --propagation private "$0" "$@"
fi
build=$1
module=$2
top=$(cd "$here/../.." && pwd)
ip link set lo up
work=$(mktemp -d "$build/netns-e2e.XXXXXX")
echo "nameserver 127.0.0.1" > "$work/resolv.conf"
mount --bind "$work/resolv.conf" /etc/resolv.conf
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY no_proxy NO_PROXY all_proxy ALL_PROXY
. "$top/tools/wine-env.sh"
export KX_KEEP_DISPLAY=${DISPLAY:+1}
kx_wine_up "$build" "netns-$$"
trap 'kx_wine_down; rm -rf "$work"' EXIT
cd "$here"
/usr/bin/python3 -m unittest -v "$module"
