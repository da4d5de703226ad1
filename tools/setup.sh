#!/usr/bin/env bash
# Makes a Debian 12 machine (as root) ready to build and test: cross compilers, Wine 32-bit,
# Xvfb, GoogleTest sources and a static cross-built liblzma. Skips whatever is already there.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
deps=${DEPS_DIR:-$top/build/deps}
export DEBIAN_FRONTEND=noninteractive

need_pkgs=(cmake make python3 g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix
           binutils-mingw-w64-i686 mingw-w64-i686-dev googletest wine wine32:i386 python3-cryptography
           xvfb xauth dpkg-dev iproute2 util-linux procps)

missing=()
for p in "${need_pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

have_src() { grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; }
updated=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  missing+=()
  updated=-1
fi
if ! have_src; then
  # Same mirrors as the binary entries, source packages only.
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
      | grep -v '^#' > /etc/apt/sources.list.d/kx-deb-src.sources
  else
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > /etc/apt/sources.list.d/kx-deb-src.list
  fi
  updated=-1
fi
if [ ${#missing[@]} -gt 0 ] || [ $updated -lt 0 ] || [ ! -f "$deps/xz.fetched" ]; then
  apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Static liblzma for i686 Windows from Debian's xz-utils sources, cached in the build folder.
mkdir -p "$deps"
lzma=$deps/lzma
if [ ! -f "$lzma/lib/liblzma.a" ]; then
  src=$(ls -d "$deps"/xz-utils-*/ 2>/dev/null | head -n1 || true)
  if [ -z "$src" ]; then
    (cd "$deps" && apt-get source -qq xz-utils >/dev/null 2>&1) || (cd "$deps" && apt-get source xz-utils)
    touch "$deps/xz.fetched"
    src=$(ls -d "$deps"/xz-utils-*/ | head -n1)
  fi
  echo "setup: building liblzma from $src"
  rm -rf "$deps/lzma-build" && mkdir -p "$deps/lzma-build"
  (cd "$deps/lzma-build" && "$src/configure" -q --host=i686-w64-mingw32 --prefix="$lzma" \
      CC=i686-w64-mingw32-gcc-posix CFLAGS="-O2" \
      --disable-shared --enable-static --disable-xz --disable-xzdec --disable-lzmadec \
      --disable-lzmainfo --disable-lzma-links --disable-scripts --disable-doc --disable-nls \
      --enable-threads=no >/dev/null 2>&1 &&
   make -s -j"$(nproc)" -C src/liblzma >/dev/null && make -s -C src/liblzma install >/dev/null)
  test -f "$lzma/lib/liblzma.a"
fi
echo "setup: ready"
