#!/usr/bin/env bash
# The core stands alone: its files include nothing of ours outside core/ and
# no Qt header, and the unit-test binary built on it loads no Qt library.
# Usage: core_layering_check.sh SOURCE_DIR UNIT_TEST_BINARY
set -euo pipefail
src=$1
unit_tests=$2
status=0

outside=$(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$src"/core/* |
  grep -v -E '#[[:space:]]*include[[:space:]]*"core/' || true)
if [ -n "$outside" ]; then
  echo "core/ includes files outside core/:"
  echo "$outside"
  status=1
fi

qt=$(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$src"/core/* || true)
if [ -n "$qt" ]; then
  echo "core/ includes Qt headers:"
  echo "$qt"
  status=1
fi

if ldd "$unit_tests" | grep -i 'libQt'; then
  echo "the unit tests load Qt"
  status=1
fi

[ "$status" -eq 0 ] && echo "core/ stands alone"
exit "$status"
