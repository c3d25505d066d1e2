#!/bin/sh
# make test's count: each run's "passed, failed" is added to the tally (a skipped test is
# neither), the sum is one line, and a run that fails still says the count so far and fails.
# usage: ctest_counted_check.sh SOURCE_DIR
set -u
script=$1/tests/ctest_counted.sh
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
status=0
fail() {
  echo "ctest_counted: $1"
  status=1
}
# A ctest that prints what $dir/said holds and ends with the status in $dir/code.
cat >"$dir/ctest" <<'END'
#!/bin/sh
cat "$FAKE/said"
exit "$(cat "$FAKE/code")"
END
chmod +x "$dir/ctest"
export CTEST="$dir/ctest" FAKE="$dir"
mkdir "$dir/a" "$dir/b"
echo "100% tests passed, 0 tests failed out of 329" >"$dir/said"
echo 0 >"$dir/code"
out=$(sh "$script" "$dir/a" 3 "$dir/tally") || fail "a run that passed failed"
case $out in *"out of 329"*) ;; *) fail "the run's own output is not shown: $out" ;; esac
printf '%s\n' "  9/100 Test  #9: A.Skip ...***Skipped   0.02 sec" \
  "97% tests passed, 3 tests failed out of 100" >"$dir/said"
echo 8 >"$dir/code"
if out=$(sh "$script" "$dir/b" 3 "$dir/tally"); then fail "a run that failed passed"; fi
last=$(printf '%s\n' "$out" | tail -n 1)
[ "$last" = "make test: 425 passed, 3 failed" ] || fail "after a failed run: $last"
last=$(sh "$script" --sum "$dir/tally")
[ "$last" = "make test: 425 passed, 3 failed" ] || fail "the sum: $last"
echo "No tests were found!!!" >"$dir/said"
echo 0 >"$dir/code"
if sh "$script" "$dir/a" 3 "$dir/other" >/dev/null 2>&1; then fail "a run without a count passed"; fi
exit $status
