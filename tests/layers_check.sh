#!/bin/sh
# The build keeps the rooms apart: each probe (target:pass or target:fail) builds or fails as
# its room's include path says; no source reaches around that path with "../"; and the terminal's
# record stays inside term, whose backend files alone share it.
# usage: layers_check.sh BUILD_DIR SOURCE_DIR PROBE...
set -u
build=$1
source=$2
shift 2
status=0
for probe; do
  target=${probe%:*}
  expect=${probe##*:}
  if cmake --build "$build" --target "$target" >/dev/null 2>&1; then got=pass; else got=fail; fi
  if [ "$got" != "$expect" ]; then
    echo "layers: $target should $expect to compile, but did $got"
    status=1
  fi
done
around=$(grep -rn '#include "\.\./' "$source/src" "$source/tools" 2>/dev/null)
if [ -n "$around" ]; then
  echo "layers: an include reaches around the rooms' include paths:"
  echo "$around"
  status=1
fi
outside=$(grep -rln '#include "term/terminal_state\.h"' "$source/src" "$source/tools" \
  "$source/tests" "$source/bench" 2>/dev/null | grep -v "^$source/src/term/")
if [ -n "$outside" ]; then
  echo "layers: the terminal's record is included outside term:"
  echo "$outside"
  status=1
fi
exit $status
