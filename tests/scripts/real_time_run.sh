#!/bin/sh
# A real-time headless run keeps the wall clock: it takes the machine time
# its script asks for (within 5 %), alone and beside a busy loop on every
# core, and reaches the screens a virtual-time run reaches (the same shots,
# byte for byte).
#   real_time_run.sh ZEB4 CONTAINER SCRIPT WORKDIR SECONDS
set -eu
zeb4=$1 container=$2 script=$3 work=$4 seconds=$5
rm -rf "$work"
mkdir -p "$work"

run() {  # run DIR [zeb4 options...]: prints the wall time in milliseconds
  dir=$work/$1
  shift
  mkdir -p "$dir"
  cp "$container" "$dir/"
  start=$(date +%s%N)
  status=0
  (cd "$dir" && "$zeb4" --headless --script "$script" --max-time "$seconds" "$@") || status=$?
  end=$(date +%s%N)
  if [ "$status" -ne 124 ]; then
    echo "run $dir ended with status $status, expected the time limit (124)" >&2
    exit 1
  fi
  echo $(((end - start) / 1000000))
}

check_wall() {  # check_wall NAME MS
  expected=$(awk "BEGIN { print int($seconds * 1000) }")
  echo "$1: $2 ms of wall time for $expected ms of machine time"
  if ! awk "BEGIN { d = $2 - $expected; if (d < 0) d = -d; exit !(d <= $expected * 0.05) }"; then
    echo "FAIL: $1 is more than 5 % away from the machine time" >&2
    exit 1
  fi
}

same_shots() {  # same_shots NAME
  for shot in "$work"/virtual/*.png; do
    name=$(basename "$shot")
    if ! cmp -s "$shot" "$work/$1/$name"; then
      echo "FAIL: $1 shows another screen than the virtual-time run in $name" >&2
      exit 1
    fi
  done
}

run virtual >/dev/null
wall=$(run real --real-time)
check_wall "real time" "$wall"
same_shots real

busy=""
trap 'for p in $busy; do kill "$p" 2>/dev/null || true; done' EXIT
for _ in $(seq "$(nproc)"); do
  sh -c 'while :; do :; done' &
  busy="$busy $!"
done
wall=$(run loaded --real-time)
check_wall "real time beside a busy loop on every core" "$wall"
same_shots loaded
echo "real-time runs keep time and reach the virtual run's screens"
