#!/usr/bin/env bash
# Runs one libFuzzer target for a bounded time on a copy of its seed corpus
# (the corpus in the repository never grows). Crash inputs are kept and
# their place printed.
#   run_fuzz.sh <fuzzer binary> <seed corpus dir> <seconds>
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 <fuzzer binary> <seed corpus dir> <seconds>" >&2
  exit 2
fi
fuzzer=$1 seeds=$2 seconds=$3

if [ ! -x "$fuzzer" ]; then
  echo "run_fuzz.sh: fuzzer binary '$fuzzer' is missing." >&2
  echo "Build it first: CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DTALVEN_FUZZ=ON" \
    "&& cmake --build build-fuzz" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/talven-fuzz.XXXXXX")
mkdir "$work/corpus" "$work/artifacts"
if [ -d "$seeds" ]; then
  cp -R "$seeds"/. "$work/corpus/"
else
  echo "run_fuzz.sh: no seed corpus at '$seeds'; starting from an empty one." >&2
fi

status=0
"$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
  -artifact_prefix="$work/artifacts/" -print_final_stats=1 "$work/corpus" || status=$?

if [ "$status" -ne 0 ]; then
  echo "run_fuzz.sh: $(basename "$fuzzer") failed (exit $status); inputs kept in $work/artifacts" >&2
  rm -rf "$work/corpus"
  exit "$status"
fi
rm -rf "$work"
