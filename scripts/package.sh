#!/usr/bin/env bash
# Builds TALVEN and its Debian package, build/talven_<version>_<arch>.deb,
# with CPack. Installs what it needs first. Install the package with
#   sudo apt-get install ./build/talven_*.deb
# TALVEN_BUILD_DIR picks another build directory.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

BUILD=${TALVEN_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j2 --target talven
(cd "$BUILD" && cpack -G DEB)
