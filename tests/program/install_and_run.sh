#!/usr/bin/env bash
# `cmake --install` into a temporary prefix, then the installed program plays
# 300 headless frames from a folder of no importance, on the installed assets
# (never the checkout's), and the desktop entry and icon are where a desktop
# looks for them.
#   install_and_run.sh BUILD_DIR
set -uo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  fail "cmake --install: $(cat "$work/install.log")"
for f in bin/grinhouse share/grinhouse/assets/scenes/build.json \
  share/applications/grinhouse.desktop share/icons/hicolor/256x256/apps/grinhouse.png; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
find "$prefix" -name "*.navmesh" | grep -q . && fail "a navigation cache was installed"
mkdir "$work/elsewhere"
(cd "$work/elsewhere" && env -u GRINHOUSE_ASSETS -u GRINHOUSE_ROOT "$prefix/bin/grinhouse" \
  --headless --frames 300 --data-dir "$work/data" -v) >"$work/out" 2>"$work/err" ||
  fail "the installed program failed: $(tail -20 "$work/err")"
grep -q "Assets: $prefix/share/grinhouse/assets" "$work/err" ||
  fail "the installed program did not take the installed assets: $(grep Assets "$work/err")"
grep -q "Headless run ended after 300 frames" "$work/err" || fail "no 300 frames: $(tail "$work/err")"
echo "install: ok"
