#!/bin/sh
# Every program given is built with Debian's hardening: position-independent, its relocations
# bound at load and then read-only (full RELRO), stack canaries.
# usage: hardening_check.sh PROGRAM...   (prints what each lacks; fails if any lacks something)
set -eu
status=0
for bin in "$@"; do
  dynamic=$(readelf -dW "$bin")
  lacks=""
  echo "$dynamic" | grep -q 'FLAGS_1.*\bPIE\b' || lacks="$lacks PIE"
  echo "$dynamic" | grep -q 'FLAGS_1.*\bNOW\b' || lacks="$lacks bind-now"
  readelf -lW "$bin" | grep -q GNU_RELRO || lacks="$lacks RELRO"
  readelf -sW --dyn-syms "$bin" | grep -q __stack_chk_fail || lacks="$lacks stack-protector"
  if [ -n "$lacks" ]; then
    echo "hardening: $bin lacks$lacks"
    status=1
  fi
done
exit $status
