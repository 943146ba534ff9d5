#!/bin/sh
# Installs the Debian packages the build and the tests need, and those named
# as arguments (the tools a benchmark compares with), when any of them is
# missing. Safe to run again.
set -e
PACKAGES="cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  libvterm-dev attr man-db zip unzip arc lhasa jlha-utils python3
  libarchive-dev libzstd-dev liblzma-dev libbz2-dev zlib1g-dev nettle-dev
  tar gzip xz-utils bzip2 zstd libarchive-tools p7zip-full $*"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
fi
