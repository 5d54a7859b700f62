#!/usr/bin/env bash
# Builds TALVEN and runs every test: unit, form (offscreen), end-to-end
# (Xvfb, xdotool, xclip, private CUPS), fuzzing (bounded) and a benchmark
# smoke run. Installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

JOBS=2
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$JOBS"

if command -v clang++ >/dev/null; then
  CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DTALVEN_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build-fuzz -j"$JOBS"
fi

cd build
ctest --output-on-failure -j1 "$@"
