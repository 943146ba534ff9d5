#!/bin/sh
# Makes the seeds of the tarball walk's fuzz target (corpus/tarwalk): small
# tarballs, plain and compressed each way the listing reads, a 7z archive,
# and compressed files that hold no tarball. The members are a short file,
# one in a folder and one with a long name; one block a record keeps the
# plain tarballs at 2 KB.
set -e
out="$(cd "$(dirname "$0")" && pwd)/corpus/tarwalk"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir docs
echo hello > a.txt
echo readme > docs/readme.txt
echo long > "Long File Name.text"
touch -d '2021-03-04 05:06' a.txt docs/readme.txt docs "Long File Name.text"
files="a.txt docs Long?File?Name.text"
mkdir -p "$out"
tar -b1 --owner=0 --group=0 --numeric-owner -cf "$out/plain.tar" $files
tar -b1 --owner=0 --group=0 --numeric-owner -czf "$out/gzip.tar.gz" $files
tar -b1 --owner=0 --group=0 --numeric-owner -cJf "$out/xz.tar.xz" $files
tar -b1 --owner=0 --group=0 --numeric-owner -cjf "$out/bzip2.tar.bz2" $files
tar -b1 --owner=0 --group=0 --numeric-owner --zstd -cf "$out/zstd.tar.zst" $files
bsdtar --format pax --uname '' --gname '' --uid 0 --gid 0 -cZf "$out/pax.taz" $files
rm -f "$out/seven.7z"
7z a -bd -bso0 "$out/seven.7z" $files
gzip -c a.txt > "$out/single.gz"
xz -c a.txt > "$out/single.xz"
