#!/usr/bin/env bash
# Builds TALVEN and runs it. Installs what it needs first. Without a display
# it renders a short demo with the headless replay tool instead and says
# where the picture is. TALVEN_BUILD_DIR picks another build directory.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

BUILD=${TALVEN_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j2 --target talven talven-replay

has_display() {
  [ -n "${WAYLAND_DISPLAY:-}" ] && return 0
  [ -n "${DISPLAY:-}" ] && timeout 5 xdpyinfo >/dev/null 2>&1
}

if has_display; then
  exec "$BUILD/TALVEN"
fi

echo "No display found (neither DISPLAY with a reachable X server nor WAYLAND_DISPLAY)."
echo "Rendering the demo strokes of tests/e2e/demo_stroke.txt headless instead."
mkdir -p out
rm -f out/demo.bmp out/demo.png
QT_QPA_PLATFORM=offscreen timeout 60 "$BUILD/talven-replay" tests/e2e/demo_stroke.txt
if [ ! -s out/demo.bmp ]; then
  echo "The replay wrote no picture." >&2
  exit 1
fi
convert out/demo.bmp out/demo.png
echo "Demo picture: $PWD/out/demo.bmp"
echo "          and $PWD/out/demo.png"
