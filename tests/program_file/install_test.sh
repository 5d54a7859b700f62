#!/usr/bin/env bash
# `cmake --install` works right after building only the program (what
# scripts/run.sh builds): the program target makes everything the install
# copies. The generated icon is removed first so that the build must make it
# again.
#   install_test.sh BUILD_DIR
set -euo pipefail
BUILD=$(cd "$1" && pwd)
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
PREFIX=$(mktemp -d "${TMPDIR:-/tmp}/talven-install.XXXXXX")
trap 'rm -rf "$PREFIX"' EXIT

rm -f "$BUILD/resources/talven.png"
cmake --build "$BUILD" --target talven talven-replay >"$PREFIX.log" 2>&1 ||
  fail "build failed: $(cat "$PREFIX.log")"
rm -f "$PREFIX.log"
out=$(cmake --install "$BUILD" --prefix "$PREFIX" 2>&1) || fail "install failed: $out"

for file in bin/TALVEN share/applications/talven.desktop share/icons/hicolor/32x32/apps/talven.png; do
  [ -s "$PREFIX/$file" ] || fail "$file not installed: $out"
done
[ -x "$PREFIX/bin/TALVEN" ] || fail "bin/TALVEN is not executable"
grep -qx "Exec=TALVEN" "$PREFIX/share/applications/talven.desktop" ||
  fail "the menu entry does not start TALVEN: $(cat "$PREFIX/share/applications/talven.desktop")"
icon=$(identify -format '%m %wx%h' "$PREFIX/share/icons/hicolor/32x32/apps/talven.png")
[ "$icon" = "PNG 32x32" ] || fail "the icon is $icon"
echo "ok: installed into a fresh prefix after building the program alone"
