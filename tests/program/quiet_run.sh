#!/usr/bin/env bash
# The program as a newcomer meets it, on a machine with no display and no
# sound card: only the game's own log lines on the terminal (the libraries'
# complaints go to the log file at debug level), no warnings, and an
# open-ended run with no display says so and stops instead of running unseen.
#   quiet_run.sh PROGRAM
set -uo pipefail
program="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
bare=(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER -u ALSOFT_DRIVERS)
logline='^\[[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}\] '

# 1. A run that ends: drawn off screen, sound tried and given up, all quiet.
"${bare[@]}" "$program" --frames 30 --data-dir "$work/d1" --log-file "$work/log1" \
  >"$work/out1" 2>"$work/err1" || fail "a 30-frame run exited $?: $(cat "$work/err1")"
grep -Evq "${logline}info: " "$work/err1" &&
  fail "lines on the terminal that are not the game's own info lines:
$(grep -Ev "${logline}info: " "$work/err1")"
grep -Eq "${logline}info: -?[0-9]+$" "$work/err1" && fail "a bare number in the log"
[ -s "$work/out1" ] && fail "stdout is not empty: $(cat "$work/out1")"
grep -q "Window closed after 30 frames" "$work/log1" || fail "the log file misses the run's end"

# 2. An open-ended run and no display: one line that says what to do, exit 1.
timeout 60 "${bare[@]}" "$program" --data-dir "$work/d2" 2>"$work/err2"
rc=$?
[ "$rc" -eq 1 ] || fail "no display and no --frames: exit $rc, expected 1"
grep -q "No display" "$work/err2" && grep -q -- "--headless" "$work/err2" ||
  fail "no display: the message does not say so: $(cat "$work/err2")"

# 3. The log file is written as the run goes, not at its end.
"$program" --headless --data-dir "$work/d3" --log-file "$work/log3" 2>/dev/null &
pid=$!
for _ in $(seq 50); do
  grep -q "Running headless" "$work/log3" 2>/dev/null && break
  sleep 0.2
done
kill -9 "$pid"
wait "$pid" 2>/dev/null
grep -q "Running headless" "$work/log3" || fail "the log file of a killed run is empty"
echo "quiet: ok"
