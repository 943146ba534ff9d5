#!/bin/sh
# The Debian package as a user gets it: built by scripts/package.sh,
# unpacked into a fresh root, and checked there: every file in place and
# nothing else, the control fields, the programs' version against the
# package's, the manual pages rendered without a warning, the shell function
# naming the installed program, and an archive made and read back through
# the packaged archiver programs.
# Exit status 77 (skipped) where Debian's packaging tools are missing; the
# message says which.
root="$(cd "$(dirname "$0")/../.." && pwd)"

missing=""
for tool in dpkg dpkg-deb dpkg-buildpackage dpkg-checkbuilddeps dh lintian man; do
  command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
done
if [ -n "$missing" ]; then
  echo "SKIPPED: building the Debian package needs Debian's packaging tools; missing:$missing"
  exit 77
fi
if ! unmet="$(cd "$root" && dpkg-checkbuilddeps 2>&1)"; then
  echo "SKIPPED: the package's build dependencies are not installed: $unmet"
  exit 77
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! sh "$root/scripts/package.sh" "$work" >"$work/build.log" 2>&1; then
  cat "$work/build.log"
  echo "FAIL: scripts/package.sh did not build the package"
  exit 1
fi
set -- "$work"/*.deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  ls -l "$work"
  echo "FAIL: expected one package, found: $*"
  exit 1
fi
deb="$1"
version="$(dpkg-deb -f "$deb" Version)"
arch="$(dpkg-deb -f "$deb" Architecture)"
[ "$(basename "$deb")" = "veltrano_${version}_${arch}.deb" ] || fail "package named $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Package)" = veltrano ] || fail "package name $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Recommends)" = "zip, unzip, arc, lhasa, jlha-utils" ] ||
  fail "Recommends: $(dpkg-deb -f "$deb" Recommends)"
# The libraries the programs link, found by dpkg-shlibdeps.
dpkg-deb -f "$deb" Depends | grep -q "libc6" || fail "Depends without the C library: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -f "$deb" Depends | grep -q "libarchive13" ||
  fail "Depends without libarchive: $(dpkg-deb -f "$deb" Depends)"

fresh="$work/root"
dpkg -x "$deb" "$fresh" || fail "dpkg -x failed"

# Every file, and nothing more: a program or file the build leaves out, or a
# build-time helper that slips in, shows here.
expected="usr/bin/qzinst
usr/bin/qzmenu
usr/bin/veltrano
usr/libexec/veltrano/lharc -> veltrano-archiver
usr/libexec/veltrano/pack -> veltrano-archiver
usr/libexec/veltrano/pkunzip -> veltrano-archiver
usr/libexec/veltrano/pkzip -> veltrano-archiver
usr/libexec/veltrano/unpack -> veltrano-archiver
usr/libexec/veltrano/veltrano-archiver
usr/share/doc/veltrano/README.md.gz
usr/share/doc/veltrano/changelog.gz
usr/share/doc/veltrano/copyright
usr/share/man/man1/qzinst.1.gz
usr/share/man/man1/qzmenu.1.gz
usr/share/man/man1/veltrano.1.gz
usr/share/veltrano/vt.sh"
found="$(cd "$fresh" && find . ! -type d | sed 's|^\./||' | sort | while read -r f; do
  if [ -L "$f" ]; then echo "$f -> $(readlink "$f")"; else echo "$f"; fi
done)"
[ "$found" = "$expected" ] || fail "package contents differ:
$(printf '%s\n' "$expected" >"$work/expected"; printf '%s\n' "$found" | diff "$work/expected" -)"
for program in usr/bin/veltrano usr/bin/qzinst usr/bin/qzmenu usr/libexec/veltrano/veltrano-archiver; do
  [ -x "$fresh/$program" ] || fail "$program is not executable"
done

# The programs run from the fresh root and say the package's version.
for program in veltrano qzinst qzmenu; do
  said="$("$fresh/usr/bin/$program" --version 2>&1)"
  [ "$said" = "$program $version" ] || fail "$program --version said '$said', the package is $version"
done

# The manual pages render without a warning, with their sections.
for page in veltrano qzinst qzmenu; do
  file="$fresh/usr/share/man/man1/$page.1.gz"
  gzip -t "$file" 2>/dev/null || fail "$page.1.gz is not compressed"
  if ! LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" >"$work/page" 2>"$work/page.err"; then
    fail "man -l $page.1.gz failed: $(cat "$work/page.err")"
  fi
  [ -s "$work/page.err" ] && fail "man -l $page.1.gz warned: $(cat "$work/page.err")"
  grep -q "^NAME" "$work/page" && grep -q "^SYNOPSIS" "$work/page" || fail "$page.1.gz lacks NAME or SYNOPSIS"
done

# The shell function starts the program where the package puts it, not
# where it was staged during the build.
grep -q "'/usr/bin/veltrano'" "$fresh/usr/share/veltrano/vt.sh" || fail "vt.sh does not start /usr/bin/veltrano"
grep -rl "build-package" "$fresh" >"$work/leaks" && fail "build paths in: $(cat "$work/leaks")"

# The packaged archiver programs act by their names: a file into a ZIP and
# back out with PKZIP and PKUNZIP, where Debian's zip and unzip are there.
if command -v zip >/dev/null && command -v unzip >/dev/null; then
  mkdir "$work/packed" "$work/unpacked"
  echo "written by the package test" >"$work/packed/note.txt"
  (cd "$work/packed" && "$fresh/usr/libexec/veltrano/pkzip" -a notes.zip note.txt) || fail "pkzip -a failed"
  (cd "$work/unpacked" && "$fresh/usr/libexec/veltrano/pkunzip" -e ../packed/notes.zip) || fail "pkunzip -e failed"
  cmp -s "$work/packed/note.txt" "$work/unpacked/note.txt" || fail "the file came out of the ZIP changed or not at all"
else
  echo "note: zip or unzip missing, the archiver programs were not run"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed; the build's output:"
  tail -n 40 "$work/build.log"
  exit 1
fi
echo "veltrano_${version}_${arch}.deb: all checks passed"
