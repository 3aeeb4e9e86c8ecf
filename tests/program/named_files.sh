#!/usr/bin/env bash
# Files named on the command line are the user's: any readable path is taken
# (--scene-file, scenecheck), while what such a scene refers to stays under
# the assets folder like every scene's references.
#   named_files.sh GRINHOUSE SCENECHECK ASSETS
set -uo pipefail
program="$1"
scenecheck="$2"
assets="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
cp "$assets/scenes/render_demo.json" "$work/own.json"
cat >"$work/escapes.json" <<'JSON'
{"format": 1, "name": "escapes", "objects": [{"name": "Box", "components": [
  {"type": "MeshFilter", "fields": {"mesh": "box 1 1 1 0 0 0"}},
  {"type": "MeshRenderer", "fields": {"material": "../../../../../../etc/passwd"}}]}]}
JSON

"$program" --headless --frames 5 --data-dir "$work/d" --scene-file "$work/own.json" \
  >/dev/null 2>"$work/err" || fail "--scene-file with an absolute path: $(cat "$work/err")"
"$program" --headless --frames 5 --data-dir "$work/d" --scene-file scenes/render_demo.json \
  >/dev/null 2>"$work/err" || fail "--scene-file under assets/: $(cat "$work/err")"
"$program" --headless --frames 5 --data-dir "$work/d" --scene-file "$work/escapes.json" \
  >/dev/null 2>"$work/err" && fail "a scene whose material climbs out of the assets was loaded"
grep -Eq "leaves the asset folder|stay inside the asset folder" "$work/err" ||
  fail "the escaping reference is not named: $(cat "$work/err")"
"$program" --headless --frames 5 --data-dir "$work/d" --scene-file "$work/missing.json" \
  >/dev/null 2>"$work/err" && fail "a missing scene file was accepted"

(cd "$work" && "$scenecheck" --assets "$assets" own.json) >"$work/out" ||
  fail "scenecheck FILE in the working folder: $(cat "$work/out")"
"$scenecheck" --assets "$assets" "$work/escapes.json" >"$work/out" &&
  fail "scenecheck passed a scene whose material climbs out"
grep -Eq "leaves the asset folder|stay inside the asset folder" "$work/out" || fail "scenecheck: $(cat "$work/out")"
echo "named files: ok"
