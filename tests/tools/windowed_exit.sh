#!/usr/bin/env bash
# The program in a real window, run to its end: it must have drawn in a window
# (not fallen back to headless) and exit 0. Under ASan a use-after-free in the
# teardown aborts with 134. With no X server, SDL's offscreen driver (EGL).
#   windowed_exit.sh PROGRAM [FRAMES]
set -uo pipefail
program="$1"
frames="${2:-60}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
args=(--mute --no-vsync --frames "$frames" --data-dir "$work/data" --log-file "$work/log")
if command -v xvfb-run >/dev/null; then
  unset SDL_VIDEODRIVER
  xvfb-run -a -s "-screen 0 1280x720x24" "$program" "${args[@]}"
else
  SDL_VIDEODRIVER=offscreen "$program" "${args[@]}"
fi
rc=$?
cat "$work/log"
if [ "$rc" -ne 0 ]; then
  echo "windowed run exited $rc" >&2
  exit 1
fi
if ! grep -q "Window closed after $frames frames" "$work/log"; then
  echo "the run never had a window (no 'Window closed after $frames frames')" >&2
  exit 1
fi
