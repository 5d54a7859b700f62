#!/usr/bin/env bash
# The ink brush draws the same pixels whatever the build targets: the core is
# built again for x86-64-v3 (AVX2 and FMA, as -march=native gives on most
# machines today) and
#  - its ink objects hold no fused multiply-add instruction: contraction
#    would round a product and a sum once instead of twice, and the coverage
#    would move by a grey level here and there (a build without
#    -ffp-contract=off holds hundreds of them);
#  - where this CPU runs x86-64-v3 code, the pictures of a table of ink
#    scripts (random brushes, paces, pressures and endings, and the 永 of
#    tests/replay) have the same checksums as the plain build's.
# Skipped (77) where the compiler cannot target x86-64-v3.
#   ink_across_builds_test.sh PLAIN_INK_RENDER V3_BUILD_DIR [CXX]
set -euo pipefail
plain=$1 v3=$2 cxx=${3:-c++}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

if ! echo 'int main() {}' | "$cxx" -march=x86-64-v3 -x c++ -o /dev/null - 2>/dev/null; then
  echo "skip: $cxx cannot target x86-64-v3"
  exit 77
fi

cmake -S "$source_dir" -B "$v3" -G Ninja -DTALVEN_GUI=OFF -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS=-march=x86-64-v3 >/dev/null
cmake --build "$v3" -j2 --target talven-ink-render >/dev/null

# The build does target x86-64-v3 (VEX-coded arithmetic), and nothing in the
# core fuses a multiply and an add.
core_code=$(objdump -d --no-show-raw-insn "$v3/libtalven_core.a")
grep -qE '\svmul[sp]d\s' <<<"$core_code" || {
  echo "FAIL: the x86-64-v3 core holds no VEX arithmetic; the target flag did not apply" >&2
  exit 1
}
fused=$(grep -cE '\svfn?m(add|sub)[0-9]+[sp][sd]\s' <<<"$core_code" || true)
if [ "$fused" -ne 0 ]; then
  echo "FAIL: the x86-64-v3 core holds $fused fused multiply-adds, e.g.:" >&2
  grep -E '\svfn?m(add|sub)[0-9]+[sp][sd]\s' <<<"$core_code" | head -n 3 >&2
  exit 1
fi
echo "ok: the x86-64-v3 core fuses no multiply-add"

work=$(mktemp -d "${TMPDIR:-/tmp}/talven-ink-builds.XXXXXX")
trap 'rm -rf "$work"' EXIT
python3 "$source_dir/tests/builds/ink_scripts.py" 20270105 300 "$work"
cp "$source_dir/tests/replay/ei_character.txt" "$work/ei_character.txt"
scripts=("$work"/*.txt)

loader=""
for candidate in /lib64/ld-linux-x86-64.so.2 /lib/x86_64-linux-gnu/ld-linux-x86-64.so.2; do
  [ -x "$candidate" ] && loader=$candidate && break
done
if [ -z "$loader" ] || ! "$loader" --help 2>/dev/null | grep -q 'x86-64-v3 (supported'; then
  echo "ok: this CPU cannot run x86-64-v3 code; the pictures were not compared"
  exit 0
fi
"$plain" "${scripts[@]}" >"$work/plain.sums"
"$v3/talven-ink-render" "${scripts[@]}" >"$work/v3.sums"
if ! diff -q "$work/plain.sums" "$work/v3.sums" >/dev/null; then
  differing=$(diff "$work/plain.sums" "$work/v3.sums" | grep -c '^<' || true)
  echo "FAIL: $differing of ${#scripts[@]} ink pictures differ between the plain and the x86-64-v3 build, e.g." >&2
  diff "$work/plain.sums" "$work/v3.sums" | grep '^<' | head -n 3 >&2
  exit 1
fi
echo "ok: ${#scripts[@]} ink pictures are the same in the plain and the x86-64-v3 build"
