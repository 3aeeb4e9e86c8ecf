#!/usr/bin/env bash
# The user's own save, settings and cache folders before and after the whole
# test run: `snapshot FILE` records them, `check FILE` fails (under CI; skips
# elsewhere, where other programs may share the folders) if any file in them
# was made, changed or removed meanwhile. The home is found from the
# password database, not $HOME (which the tests replace).
#   user_folders.sh snapshot|check FILE
set -euo pipefail
home="$(getent passwd "$(id -u)" | cut -d: -f6)"
list() {
  for d in "$home/.local/share/grinhouse" "$home/.config/grinhouse" "$home/.cache/grinhouse"; do
    [ -e "$d" ] && find "$d" -printf '%p %s %T@\n'
  done | sort
  true
}
case "$1" in
  snapshot) list > "$2" ;;
  check)
    if ! diff <(cat "$2") <(list) >&2; then
      echo "the user's own folders under $home changed during the tests (lines above)" >&2
      # On a shared machine another program may have written them; CI has no other.
      [ -n "${CI:-}" ] && { echo "FAILED: a test wrote them" >&2; exit 1; }
      echo "(not CI: reported, not failed; run the suite alone to be sure)" >&2
      exit 77
    fi ;;
  *) echo "usage: $0 snapshot|check FILE" >&2; exit 2 ;;
esac
