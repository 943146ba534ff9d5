#!/bin/sh
# Builds the Debian package veltrano_VERSION_ARCH.deb with Debian's own
# tools (dpkg-buildpackage, debhelper) from a clean copy of the source tree,
# and checks it with lintian. The package is written to the current
# directory, or to the directory given as the argument. Installs the tools
# and the build dependencies (debian/control) with apt-get when missing.
set -e
out="$(pwd)"
[ $# -gt 0 ] && out="$(cd "$1" && pwd)"
root="$(cd "$(dirname "$0")/.." && pwd)"

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
missing=""
for p in dpkg-dev debhelper lintian; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
fi
if ! (cd "$root" && dpkg-checkbuilddeps >/dev/null 2>&1); then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get build-dep -y -qq "$root"
fi

# The package's version is the one the programs print with --version.
version="$(sed -n 's/^project(veltrano VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")"
logged="$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)"
if [ "$version" != "$logged" ]; then
  echo "package.sh: the programs are version $version but debian/changelog's last entry is $logged;" >&2
  echo "  add an entry for $version (dch -v $version)." >&2
  exit 1
fi
arch="$(dpkg-architecture -q DEB_HOST_ARCH)"
deb="veltrano_${version}_${arch}.deb"

# The copy holds the files git knows and those it would add, without the
# build trees (outside git: all but the build trees). Its path stays the
# same from build to build, so that a compiler cache, where there is one,
# finds the objects of the last build.
work="$root/build-package"
src="$work/veltrano-$version"
rm -rf "$work"
mkdir -p "$src"
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
    tar --null --ignore-failed-read -T - -cf -) | tar -xf - -C "$src"
else
  (cd "$root" && tar --exclude='./build*' --exclude='./*.deb' -cf - .) | tar -xf - -C "$src"
fi
# debhelper gives the build a HOME of its own: the cache is named outright.
if [ -z "$CMAKE_CXX_COMPILER_LAUNCHER" ] && command -v ccache >/dev/null; then
  CCACHE_DIR="$(ccache -k cache_dir)"
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_DIR
fi
(cd "$src" && nice dpkg-buildpackage -b -us -uc -j"$(nproc)")
lintian --fail-on error "$work/$deb"
cp "$work/$deb" "$out/$deb"
echo "Built $out/$deb"
