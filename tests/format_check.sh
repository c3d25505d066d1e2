#!/bin/sh
# Every C++ file must already be as clang-format would leave it.
set -eu
cd "$1"
files=$(git ls-files '*.cc' '*.h' 2>/dev/null || find src tests tools dev bench -name '*.cc' -o -name '*.h')
out=$(clang-format --dry-run $files 2>&1)
[ -z "$out" ] && exit 0
echo "$out" | grep 'warning:' | cut -d: -f1 | sort -u
exit 1
