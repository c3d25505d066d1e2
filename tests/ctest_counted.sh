#!/bin/sh
# Runs one ctest suite for make test and adds what it counted to a tally, so that make test can
# end with one line for all its runs: "make test: N passed, N failed".
#   ctest_counted.sh BUILD_DIR JOBS TALLY   run the suite, add "passed failed" to TALLY
#   ctest_counted.sh --sum TALLY            print the line for everything in TALLY
# CTEST names another ctest (the check of this script gives one that only prints).
# A run that fails prints the line for the runs so far, then fails, so the count is never lost.
set -u
sum() {
  awk '{ p += $1; f += $2 } END { printf "make test: %d passed, %d failed\n", p, f }' "$1"
}
if [ "$1" = --sum ]; then
  sum "$2"
  exit 0
fi
build=$1
jobs=$2
tally=$3
log=$build/ctest-output.log
# Shown as it runs, and kept for the count; the status comes through a file past the pipe.
{
  ${CTEST:-ctest} --test-dir "$build" --output-on-failure -j"$jobs" 2>&1
  echo $? >"$log.status"
} | tee "$log"
status=$(cat "$log.status")
# "97% tests passed, 3 tests failed out of 329"
counts=$(sed -n 's/.*tests passed, \([0-9][0-9]*\) tests* failed out of \([0-9][0-9]*\).*/\1 \2/p' "$log" | tail -n 1)
if [ -z "$counts" ]; then
  echo "ctest_counted: no count in the output of the tests in $build" >&2
  status=1
  counts="0 0"
fi
set -- $counts
# ctest counts a skipped test among those that passed; here it is neither.
skipped=$(grep -c '\*\*\*Skipped' "$log")
echo "$(($2 - $1 - skipped)) $1" >>"$tally"
if [ "$status" -ne 0 ]; then
  sum "$tally"
  exit "$status"
fi
