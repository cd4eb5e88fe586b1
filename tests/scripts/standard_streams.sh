#!/bin/bash
# Standard output that cannot be written is an error, never a silent
# success; a closed descriptor is never taken by an output file; a reader
# that goes away ends a command quietly.
#   standard_streams.sh TOOL ZEB4 CONTAINER WORKDIR
set -u
tool=$1 zeb4=$2 container=$3 work=$4
rm -rf "$work"
mkdir -p "$work"
cd "$work"
failures=0

# expect STATUS MESSAGE-OR-EMPTY COMMAND...: stdout is given by the caller.
expect() {
  want_status=$1 want_message=$2
  shift 2
  "$@" 2>err.txt
  status=$?
  if [ "$status" -ne "$want_status" ]; then
    echo "FAIL: $* ended with $status, expected $want_status: $(cat err.txt)" >&2
    failures=$((failures + 1))
  elif [ -n "$want_message" ] && ! grep -qF "$want_message" err.txt; then
    echo "FAIL: $* said '$(cat err.txt)', expected '$want_message'" >&2
    failures=$((failures + 1))
  elif [ -z "$want_message" ] && [ -s err.txt ]; then
    echo "FAIL: $* said '$(cat err.txt)', expected nothing" >&2
    failures=$((failures + 1))
  fi
}

full="cannot write to standard output: No space left on device"
closed="cannot write to standard output: Bad file descriptor"
"$tool" extract "$container" content >/dev/null
for args in "list $container" "check $container" "build content -o out.exe" \
  "extract $container x --force" "--help" "--version"; do
  # shellcheck disable=SC2086 # the words of args are the arguments
  expect 1 "zeb4-tool: $full" "$tool" $args >/dev/full
  # shellcheck disable=SC2086
  expect 1 "zeb4-tool: $closed" "$tool" $args >&-
done
for args in --help --version; do
  expect 2 "zeb4: $full" "$zeb4" $args >/dev/full
  expect 2 "zeb4: $closed" "$zeb4" $args >&-
done

# With stdout closed, the WAV file is not opened as descriptor 1: it holds
# one header and the samples, none of the magazine's text. The run's output
# is still reported as lost.
expect 2 "zeb4: $closed" "$zeb4" --headless --max-time 1 --wav b.wav >&-
if [ "$(head -c 4 b.wav)" != RIFF ] || [ "$(grep -c RIFF b.wav)" -ne 1 ] ||
  grep -q "Not Found" b.wav; then
  echo "FAIL: b.wav holds more than one WAV: $(od -c b.wav | head -3)" >&2
  failures=$((failures + 1))
fi

# A reader that stops early: SIGPIPE ends the command without a word (or,
# when the whole list fitted into the pipe before the reader left, it ends
# normally).
"$tool" list "$container" 2>err.txt | head -c 1 >/dev/null
status=${PIPESTATUS[0]}
if { [ "$status" -ne 141 ] && [ "$status" -ne 0 ]; } || [ -s err.txt ]; then
  echo "FAIL: list | head ended with $status: $(cat err.txt)" >&2
  failures=$((failures + 1))
fi

echo "$failures failed"
[ "$failures" -eq 0 ]
