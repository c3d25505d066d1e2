#!/bin/sh
# cmake --install, as make install calls it, puts stripped programs, the compressed man pages and
# the example suite where they belong under DESTDIR and the prefix; with the C++ runtime linked
# in (STATIC true), the programs need libc and nothing else.
# usage: install_check.sh BUILD_DIR [STATIC]
set -eu
build=$1
static=${2:-FALSE}
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
prefix=/opt/vurudoza-test
DESTDIR=$dest cmake --install "$build" --prefix $prefix --strip >/dev/null
root=$dest$prefix
status=0
fail() {
  echo "install: $*"
  status=1
}
for f in bin/vurudoza bin/vurudoza-slot bin/vurudoza-check bin/vurudoza-pause \
    share/man/man1/vurudoza.1.gz share/man/man1/vurudoza-slot.1.gz \
    share/man/man1/vurudoza-check.1.gz share/man/man1/vurudoza-pause.1.gz \
    share/man/man5/vurudoza-menu.5.gz share/man/man7/vurudoza-chain.7.gz share/doc/vurudoza/copyright \
    share/doc/vurudoza/examples/vurudoza.asc share/doc/vurudoza/examples/demo-handover; do
  [ -e "$root/$f" ] || fail "missing $f"
done
[ -x "$root/share/doc/vurudoza/examples/demo-request" ] || fail "demo programs not executable"
for bin in "$root"/bin/*; do
  readelf -S "$bin" | grep -q '\.symtab' && fail "not stripped: ${bin#"$root"/}"
done
[ "$(find "$dest" -type f | grep -cv "^$root/")" = 0 ] || fail "files outside DESTDIR$prefix"
"$root/bin/vurudoza" --version | grep -q '^vurudoza ' || fail "installed shell does not run"
if [ "$static" = TRUE ]; then
  for bin in "$root"/bin/*; do
    libs=$(readelf -d "$bin" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p' |
      grep -v -e '^libc\.so\.' -e '^ld-linux' || true)
    [ -z "$libs" ] || fail "${bin#"$root"/} needs more than libc: $libs"
  done
fi
zcat "$root/share/man/man1/vurudoza.1.gz" | cmp -s - "$(dirname "$0")/../man/vurudoza.1" ||
  fail "vurudoza.1.gz is not the page"
exit $status
