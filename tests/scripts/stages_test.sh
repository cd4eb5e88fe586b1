#!/bin/sh
# The suite's stage runner: a stage fails when any step of it fails, not
# only its last, and a stage waiting for a failed one's milestone fails too.
# A fake cmake that fails to build and a fake ctest that passes stand in
# for the real ones.
#   stages_test.sh SOURCE_DIR WORK_DIR
set -eu
source_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work/bin"
cat >"$work/bin/cmake" <<'FAKE'
#!/bin/sh
[ "$1" = --build ] && { echo "fake build fails"; exit 1; }
exit 0
FAKE
printf '#!/bin/sh\nexit 0\n' >"$work/bin/ctest"
chmod +x "$work/bin/cmake" "$work/bin/ctest"
cd "$work"
status=0
(
  PATH="$work/bin:$PATH"
  jobs=1 build_jobs=1
  . "$source_dir/scripts/stages.sh"
  stage fake - preset fake
  stage after fake-build true
  stage chained - sh -c 'exit 0'
  finish
) >"$work/out.txt" 2>&1 || status=$?
cat "$work/out.txt"
fail() { echo "stages_test: FAILED: $*" >&2; exit 1; }
[ "$status" -ne 0 ] || fail "the suite passed although a build failed"
grep -q '^== fake: failed' "$work/out.txt" || fail "the failed build's stage was not reported failed"
grep -q '^== after: failed' "$work/out.txt" || fail "the stage waiting for the failed build did not fail"
grep -q '^== chained: ok' "$work/out.txt" || fail "a passing stage was reported failed"
grep -q '^FAILED stages: .*fake' "$work/out.txt" || fail "the summary does not name the failed stage"
echo "stages_test: passed"
