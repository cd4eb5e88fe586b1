#!/bin/bash
# A terminating signal while an output is being written: the command ends by
# that signal (status 128 + its number), the earlier file is kept as it was,
# and no temporary is left in the output's folder or in TMPDIR.
#   interrupted_outputs.sh KIND SIGNAL TOOL ZEB4 CONTAINER WORKDIR
# KIND is build, render, web, extract or wav. The quick commands (build, web,
# extract) are held in their first fsync by strace, so that the signal comes
# while the temporary exists, every time.
set -eu
kind=$1 signal=$2 tool=$3 zeb4=$4 container=$5 work=$6
rm -rf "$work"
mkdir -p "$work/out" "$work/tmp"
cd "$work"
# Private scratch folders (render's) go here, to be checked too.
export TMPDIR=$work/tmp

fail() {
  echo "FAIL ($kind, SIG$signal): $*" >&2
  exit 1
}

# The earlier outputs, which must survive.
echo earlier >out/out.exe
echo earlier >out/out.wav
echo earlier >out/ZEB-4.EXE
mkdir -p edition
for f in index.html zeb4-page.js zeb4-audio.js zeb4.js zeb4.wasm; do echo "new $f" >"edition/$f"; done
echo '<title>@TITLE@</title>' >edition/index.html
"$tool" extract "$container" content >/dev/null

# The background command must not inherit an ignored SIGINT from this
# non-interactive shell.
plain=(env --default-signal=INT,TERM,HUP)
held=(strace -f -qq -o /dev/null -e trace=fsync -e inject=fsync:delay_enter=1500000)
case $kind in
  build) cmd=("${held[@]}" "${plain[@]}" "$tool" build content -o out/out.exe) ;;
  web) cmd=("${held[@]}" "${plain[@]}" "$tool" web "$container" -o out --from edition) ;;
  extract) cmd=("${held[@]}" "${plain[@]}" "$tool" extract "$container" out --force) ;;
  render) cmd=("${plain[@]}" "$tool" render "$container" --song 1 --seconds 36000 -o out/out.wav) ;;
  wav)  # with a shot and a state taken, waiting as temporaries for the run's end
    # and a long wait after them, so that the run is still going when the signal comes
    printf 'wait 100\nshot out/a.png\nstate out/a.json\nwait 86400000\n' >script.txt
    cmd=("${plain[@]}" "$zeb4" --headless --dir "$(dirname "$container")" --max-time 100000
         --script script.txt --wav out/out.wav nosb) ;;
  *) fail "unknown kind" ;;
esac
[ "$kind" = extract ] && rm -f out/out.exe out/out.wav  # extract fills a folder of its own
temporaries=1
[ "$kind" = wav ] && temporaries=3  # the WAV, the shot and the state

"${cmd[@]}" >/dev/null 2>err.txt &
launcher=$!
# The program itself: strace's child, or the command when not traced.
pid=$launcher
for _ in $(seq 500); do
  if [ "${cmd[0]}" = strace ]; then pid=$(pgrep -P "$launcher" || true); fi
  if [ -n "$pid" ] && [ "$(ls -A out | grep -c '^\.zeb4-')" -ge "$temporaries" ]; then break; fi
  sleep 0.01
done
ls -A out | grep -q '^\.zeb4-' || fail "no temporary appeared: $(ls -A out | tr '\n' ' ')"
kill -s "$signal" "$pid"
status=0
wait "$launcher" || status=$?
expected=$((128 + $(kill -l "$signal")))
[ "$status" -eq "$expected" ] || fail "status $status, expected $expected; $(cat err.txt)"
left=$(ls -A out | grep '^\.zeb4-' || true)
[ -z "$left" ] || fail "temporaries left: $left"
[ -z "$(ls -A tmp)" ] || fail "scratch left in TMPDIR: $(ls -A tmp)"
for f in out/*; do
  case $f in
    out/ZEB-4.EXE | out/out.exe | out/out.wav)
      [ "$(cat "$f")" = earlier ] || fail "$f was replaced" ;;
    *) [ "$kind" = extract ] || fail "unexpected $f" ;;
  esac
done
echo "$kind, SIG$signal: status $status, earlier files kept, no temporary left"
