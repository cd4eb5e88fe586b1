# Shared by the window scripts (sourced, not run): a private Xvfb display and
# a zeb4 window on it in a scratch directory.
#   start_display [WxH]      sets DISPLAY, XVFB_PID (screen 1280x1024 unless given;
#                            XVFB_ARGS are passed on, such as -fbdir DIR)
#   start_zeb4 BUILD ARGS..  sets ZEB4_PID, RUN_DIR (with ZEB-4.EXE when built)
#   find_window SECONDS      sets WINDOW_ID or fails
#   reach REF.png NAME [S]   waits (up to S seconds, default 45) for the window
#                            to show the headless REF.png (needs ZEB4_TESTS,
#                            the build's tests folder)
#   stop_all                 ends what this file started

XVFB_PID=""
ZEB4_PID=""
RUN_DIR=""

start_display() {
  # Xvfb picks a free display itself and writes its number to the fd given.
  number_file=$(mktemp "${TMPDIR:-/tmp}/zeb4-display.XXXXXX")
  # With XVFB_ARGS="-fbdir DIR" the server keeps its screen in a file there
  # (Xvfb_screen0, XWD), which a measure can read without asking anyone.
  # shellcheck disable=SC2086
  xvfb_log="$number_file.log"
  Xvfb -displayfd 3 -screen 0 "${1:-1280x1024}x24" -nolisten tcp ${XVFB_ARGS:-} \
    3>"$number_file" >"$xvfb_log" 2>&1 &
  XVFB_PID=$!
  # On a loaded machine (two cores, the sanitizer's tests beside) a server
  # that lives may take its time: up to a minute for each step, while it lives.
  for _ in $(seq 600); do
    [ -s "$number_file" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  n=$(tr -d '[:space:]' <"$number_file")
  rm -f "$number_file"
  export DISPLAY=":$n"
  # The number comes before the server takes clients: wait until it answers.
  for _ in $(seq 600); do
    [ -n "$n" ] && xdotool getdisplaygeometry >/dev/null 2>&1 && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$n" ] || ! xdotool getdisplaygeometry >/dev/null 2>&1; then
    if ! kill -0 "$XVFB_PID" 2>/dev/null; then
      echo "Xvfb did not start: it ended" >&2
    elif [ -z "$n" ]; then
      echo "Xvfb did not start: no display number after 60 s" >&2
    else
      echo "Xvfb did not start: display :$n does not answer after 60 s" >&2
    fi
    cat "$xvfb_log" >&2
    rm -f "$xvfb_log"
    return 1
  fi
  rm -f "$xvfb_log"
}

start_zeb4() {
  build=$1
  shift
  RUN_DIR=$(mktemp -d "${TMPDIR:-/tmp}/zeb4-window.XXXXXX")
  [ -f "$build/ZEB-4.EXE" ] && cp "$build/ZEB-4.EXE" "$RUN_DIR/"
  # The window remembers its size in a config folder of the run's own
  # (or ZEB4_CONFIG_HOME's, to carry it from one run to the next).
  (cd "$RUN_DIR" && exec env SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" \
    XDG_CONFIG_HOME="${ZEB4_CONFIG_HOME:-$RUN_DIR/config}" "$build/zeb4" "$@" \
    >"$RUN_DIR/out.txt" 2>&1) &
  ZEB4_PID=$!
}

find_window() {
  WINDOW_ID=""
  for _ in $(seq $(($1 * 10))); do
    WINDOW_ID=$(xdotool search --name '^ZEB-4$' 2>/dev/null | head -n 1) || true
    [ -n "$WINDOW_ID" ] && return 0
    kill -0 "$ZEB4_PID" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# reach REF.png NAME: waits until the window shows the headless REF.png at
# rest, and keeps that capture as $RUN_DIR/NAME.png. A screen that is not
# the one wanted, not black and unchanged for two seconds (a screen change in
# the window can stall for most of one) is sent on with Space, which turns a
# picture on and leaves the introduction; menus ignore it.
reach() {
  : >"$RUN_DIR/last.png"
  resting=0
  for _ in $(seq $((${3:-45} * 10 / 3))); do
    # A capture can fail while the window is being drawn: try again.
    "$ZEB4_TESTS/zeb4_window_shot" "$WINDOW_ID" "$RUN_DIR/now.png" 2>/dev/null || { sleep 0.3; continue; }
    if "$ZEB4_TESTS/zeb4_stroke_check" --same "$1" "$RUN_DIR/now.png"; then
      sleep 0.3
      "$ZEB4_TESTS/zeb4_window_shot" "$WINDOW_ID" "$RUN_DIR/again.png" 2>/dev/null || true
      if cmp -s "$RUN_DIR/now.png" "$RUN_DIR/again.png"; then
        mv "$RUN_DIR/now.png" "$RUN_DIR/$2.png"
        return 0
      fi
    elif cmp -s "$RUN_DIR/now.png" "$RUN_DIR/last.png" &&
      "$ZEB4_TESTS/zeb4_png_check" "$RUN_DIR/now.png" >/dev/null; then
      resting=$((resting + 1))
      if [ "$resting" -ge 7 ]; then
        xdotool key --window "$WINDOW_ID" space
        resting=0
      fi
    else
      resting=0
    fi
    mv "$RUN_DIR/now.png" "$RUN_DIR/last.png"
    sleep 0.3
  done
  return 1
}

stop_all() {
  [ -z "$ZEB4_PID" ] || kill "$ZEB4_PID" 2>/dev/null || true
  # Waited for: a server still shutting down would remove the socket of the
  # next one that took its display number.
  if [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null; then wait "$XVFB_PID" 2>/dev/null || true; fi
  [ -z "$RUN_DIR" ] || rm -rf "$RUN_DIR"
  ZEB4_PID=""
  XVFB_PID=""
  RUN_DIR=""
}
