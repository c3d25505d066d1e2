#!/bin/sh
# The Debian package unpacked into a scratch root runs from there: programs, man pages, examples,
# dependencies computed from the binaries, and nothing lintian (where installed) objects to. Given
# DIR, the package is built there once more from nothing and must come out the same bytes.
# usage: package_check.sh PACKAGE.deb [DIR]
set -eu
deb=$1
again=${2:-}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
# The second build runs while the checks below (lintian the longest) look at the first.
if [ -n "$again" ]; then
  rm -rf "$again"
  sh "$(dirname "$0")/../dev/build-deb" "$again" >"$root/again.log" 2>&1 &
  building=$!
fi
status=0
fail() {
  echo "package: $*"
  status=1
}

doc=usr/share/doc/vurudoza
for f in usr/bin/vurudoza usr/bin/vurudoza-slot usr/bin/vurudoza-check usr/bin/vurudoza-pause \
    usr/share/man/man1/vurudoza.1.gz usr/share/man/man1/vurudoza-slot.1.gz \
    usr/share/man/man1/vurudoza-check.1.gz usr/share/man/man1/vurudoza-pause.1.gz \
    usr/share/man/man5/vurudoza-menu.5.gz \
    usr/share/man/man7/vurudoza-chain.7.gz $doc/copyright $doc/changelog.gz \
    $doc/examples/vurudoza.asc $doc/examples/demo-handover; do
  [ -e "$root/$f" ] || fail "missing $f"
done
[ -x "$root/$doc/examples/demo-request" ] || fail "demo programs not executable"
for bin in "$root"/usr/bin/*; do
  readelf -S "$bin" | grep -q '\.symtab' && fail "not stripped: ${bin#"$root"/}"
done

# The copyright file gives the licence of LICENSE, word for word.
sed -n '/^License: Expat$/,$p' "$root/$doc/copyright" | sed '1d; s/^ //; s/^\.$//' >"$root/licence"
sed '/^Copyright/,/^$/d' "$(dirname "$0")/../LICENSE" | cmp -s - "$root/licence" ||
  fail "$doc/copyright does not carry the Expat licence of LICENSE"

version=$(dpkg-deb -f "$deb" Version)
[ "$("$root/usr/bin/vurudoza" --version)" = "vurudoza $version" ] || fail "shell does not run"
[ "$("$root/usr/bin/vurudoza-slot" parse -e3vz1 | tr '\n' ' ')" = "3 vz1 " ] ||
  fail "vurudoza-slot does not run"
[ "$("$root/usr/bin/vurudoza-pause" --version)" = "vurudoza-pause $version" ] ||
  fail "vurudoza-pause does not run"
# The example suite, with its programs and the package's on PATH, has nothing to warn about.
(cd "$root/$doc/examples" && PATH="$PWD:$root/usr/bin:$PATH" "$root/usr/bin/vurudoza-check" \
  vurudoza.asc) >/dev/null || fail "vurudoza-check does not run, or warns about the example menu"

for page in "1 vurudoza" "1 vurudoza-slot" "1 vurudoza-check" "1 vurudoza-pause" \
    "5 vurudoza-menu" "7 vurudoza-chain"; do
  set -- $page
  found=$(MANPATH="$root/usr/share/man" man -w "$1" "$2" 2>&1) || true
  [ "$found" = "$root/usr/share/man/man$1/$2.$1.gz" ] || fail "man -w $2: $found"
done

# Computed from the binaries: libc, the C++ runtime and Unicode's tables (utf8proc).
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in *libc6*) ;; *) fail "Depends lacks libc6: $depends" ;; esac
case "$depends" in *libutf8proc*) ;; *) fail "Depends lacks libutf8proc: $depends" ;; esac
# The programs read terminfo entries themselves: no terminal library.
case "$depends" in *tinfo* | *ncurses*) fail "Depends names a terminal library: $depends" ;; esac
for field in Package Version Architecture Maintainer Description Section; do
  [ -n "$(dpkg-deb -f "$deb" $field)" ] || fail "no $field field"
done

if command -v lintian >/dev/null; then
  # Tags go to standard output; standard error only warns about running as root.
  lintian --fail-on error,warning "$deb" 2>/dev/null || fail "lintian objects (above)"
fi
# One commit built in another directory, at another time, gives the same package.
if [ -n "$again" ]; then
  if ! wait $building; then
    cat "$root/again.log"
    fail "the build in $again failed"
  elif ! sh "$(dirname "$0")/deb_diff.sh" "$deb" "$again/${deb##*/}"; then
    fail "built again in $again, the package is not the same bytes (above)"
  fi
fi
exit $status
