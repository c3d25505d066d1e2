#!/bin/sh
# cmake --install puts the programs, the man pages and the example suite where they belong.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
status=0
for f in bin/vurudoza bin/vurudoza-slot bin/vurudoza-check \
    share/man/man1/vurudoza.1 share/man/man1/vurudoza-slot.1 share/man/man1/vurudoza-check.1 \
    share/man/man5/vurudoza-menu.5 share/man/man7/vurudoza-chain.7 \
    share/vurudoza/examples/vurudoza.asc share/vurudoza/examples/demo-handover; do
  [ -e "$prefix/$f" ] || { echo "missing: $f"; status=1; }
done
[ -x "$prefix/share/vurudoza/examples/demo-request" ] || { echo "demo programs not executable"; status=1; }
"$prefix/bin/vurudoza" --version | grep -q '^vurudoza ' || { echo "installed shell does not run"; status=1; }
exit $status
