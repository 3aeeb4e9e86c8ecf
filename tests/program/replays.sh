#!/usr/bin/env bash
# Record and replay: short plays of the bot recorded by this very build are
# replayed to the same state (the recording holds every input it needs), and
# each committed recording of a real play still ends on its recorded state
# (a change to the simulation shows at once; `scripts/replays update` takes
# a change that was meant).
#   replays.sh GRINHOUSE FIXTURES
set -uo pipefail
program="$1"
fixtures="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
plays=(
  "menu|--frames 400"
  "objective1|--objective 1 --frames 600"
  "objective3_no_clown|--objective 3 --no-clown --frames 600"
  "objective6_touch|--objective 6 --touch-ui --frames 600 --seed 7"
)
for play in "${plays[@]}"; do
  name="${play%%|*}"
  read -r -a args <<<"${play#*|}"
  "$program" --headless --autoplay -q --data-dir "$work/d-$name" --record "$work/$name.rec" \
    "${args[@]}" >/dev/null
  grep -q '"end"' "$work/$name.rec" || fail "$name: the recording has no end"
  "$program" --replay "$work/$name.rec" >"$work/$name.out" 2>&1 ||
    fail "$name: the replay of a fresh recording differs:
$(grep -E 'DIFFERS|Replay ended|scene' "$work/$name.out" | head -5)"
done
for f in "$fixtures"/*.rec; do
  [ -e "$f" ] || continue
  "$program" --replay "$f" >"$work/fixture.out" 2>&1 ||
    fail "$(basename "$f") no longer ends on its recorded state:
$(grep -E 'DIFFERS|Replay ended' "$work/fixture.out" | head -3)
If the game was meant to change: scripts/replays update"
done
echo "replays: ok"
