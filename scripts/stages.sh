# The stage runner that scripts/test sources. A stage is a command that runs
# in the background beside the others, with its output in $logs/NAME.log,
# printed whole when it ends; `finish` waits for all of them and fails when
# one failed. A stage may wait for another's milestone: a stage NAME that
# passed leaves $logs/NAME.ok, and `preset` leaves PRESET-build.ok as soon as
# the preset is built, before its tests run.
logs=build/test-logs
rm -rf "$logs"
mkdir -p "$logs"
stage_pids=""
suite_start=$(date +%s)

# Waits until milestone $1 is reached; fails when the stage behind it failed.
await() {
  [ "$1" = - ] && return 0
  while [ ! -e "$logs/$1.ok" ]; do
    [ -e "$logs/${1%-build}.failed" ] && { echo "stage ${1%-build} failed"; return 1; }
    sleep 1
  done
}

# stage NAME AFTER COMMAND [ARGS...]: COMMAND once AFTER ("-": at once) is reached.
# COMMAND runs inside an && list, where `set -e` does not stop a function at
# a failing line: a function given as COMMAND chains its steps with &&.
stage() {
  name=$1 after=$2
  shift 2
  (
    start=$(date +%s)
    if (await "$after" && "$@") >"$logs/$name.log" 2>&1; then
      result=ok
    else
      result=failed
    fi
    touch "$logs/$name.$result"
    # One block per stage, so that stages ending together do not interleave.
    {
      echo "== $name: $result in $(($(date +%s) - start)) s"
      cat "$logs/$name.log"
    } | flock "$logs/.print" cat
  ) &
  stage_pids="$stage_pids $!"
}

# preset NAME: configure, build (milestone NAME-build), then its ctest.
# Several builds run at once: each takes half the cores and one, which keeps
# the cores busy without running a compiler per core per build (memory).
preset() {
  cmake --preset "$1" >/dev/null &&
    cmake --build --preset "$1" -j "$build_jobs" &&
    touch "$logs/$1-build.ok" &&
    ctest --preset "$1" -j "$jobs"
}

finish() {
  status=0
  for pid in $stage_pids; do wait "$pid" || status=1; done
  failed=$(cd "$logs" && ls -- *.failed 2>/dev/null | sed 's/\.failed$//' | tr '\n' ' ')
  echo "== suite: $(($(date +%s) - suite_start)) s"
  if [ -n "$failed" ]; then
    echo "FAILED stages: $failed"
    return 1
  fi
  return $status
}
