# Shared by the sound measuring scripts (sourced, not run): a private
# PulseAudio server with a null sink to record from.
#   start_pulse DIR          a server in DIR (its XDG_RUNTIME_DIR and log), the
#                            null sink "zeb4" at PULSE_RATE (48000) mono as
#                            the default sink; sets PULSE_RATE
#   start_recorder FILE [MS] records the sink (s16le mono) into FILE, in
#                            fragments of MS (20) milliseconds; sets
#                            RECORDER_PID. Short fragments make the sink
#                            run in short blocks, and ask its streams for
#                            sound more often.
#   stop_recorder            ends it
#   stop_pulse               ends the recorder and the server
# As root, PulseAudio runs in user mode (-n, no system configuration) in the
# private runtime directory.

RECORDER_PID=""
PULSE_RATE=${PULSE_RATE:-48000}

start_pulse() {
  for tool in pulseaudio pactl parec; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (pulseaudio, pulseaudio-utils)" >&2; return 1; }
  done
  XDG_RUNTIME_DIR="$1/runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  export XDG_RUNTIME_DIR
  pulseaudio -n --daemonize=yes --exit-idle-time=-1 --log-target="file:$1/pulse.log" \
    -L module-native-protocol-unix \
    -L "module-null-sink sink_name=zeb4 format=s16le rate=$PULSE_RATE channels=1"
  for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pactl set-default-sink zeb4
}

start_recorder() {
  parec --device=zeb4.monitor --format=s16le --rate="$PULSE_RATE" --channels=1 \
    --latency-msec="${2:-20}" >"$1" &
  RECORDER_PID=$!
}

stop_recorder() {
  [ -n "$RECORDER_PID" ] && kill "$RECORDER_PID" 2>/dev/null
  RECORDER_PID=""
}

stop_pulse() {
  stop_recorder
  pulseaudio --kill 2>/dev/null || true
}
