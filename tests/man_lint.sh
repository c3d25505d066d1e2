#!/bin/sh
# Every man page must render without a warning.
set -eu
status=0
for page in "$1"/man/*.[1-8]; do
  out=$(mandoc -T lint -W warning "$page" 2>&1) || true
  if [ -n "$out" ]; then
    echo "$out"
    status=1
  fi
done
exit $status
