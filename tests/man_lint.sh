#!/bin/sh
# Every man page must pass mandoc's lint whole: no warning and no style note (lines of 80 bytes at most).
set -eu
status=0
for page in "$1"/man/*.[1-8]; do
  out=$(mandoc -T lint "$page" 2>&1) || true
  if [ -n "$out" ]; then
    echo "$out"
    status=1
  fi
done
exit $status
