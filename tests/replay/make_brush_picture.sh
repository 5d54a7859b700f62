#!/usr/bin/env bash
# The same scripted hands writing 永 (tests/replay/ei_character.txt) and 右
# (tests/replay/migi_character.txt) with the classic brush and with the ink
# brush at 中墨 and 濃墨: a row of three for each character.
#
#   bash tests/replay/make_brush_picture.sh [BUILD_DIR] [OUTPUT.png]
#
# Defaults: build/ and docs/brush_classic_vs_ink.png. Needs talven-replay
# (built) and ImageMagick's convert (scripts/setup.sh installs it).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
out=${2:-$root/docs/brush_classic_vs_ink.png}
replay=$build/talven-replay
[[ -x $replay ]] || { echo "build talven-replay first ($build)" >&2; exit 2; }
font=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# render HAND NAME CAPTION LINES...: the hand after the given lines, captioned.
panels=()
render() {
  local hand=$1 name=$2 caption=$3
  shift 3
  { printf '%s\n' "$@"; cat "$here/$hand"; echo "save $tmp/$name.bmp"; } >"$tmp/$name.txt"
  "$replay" "$tmp/$name.txt"
  local label=()
  [[ -f $font ]] && label=(-font "$font")
  convert "$tmp/$name.bmp" -background white -gravity south -splice 0x34 \
    "${label[@]}" -pointsize 20 -fill '#333333' -annotate +0+6 "$caption" \
    -bordercolor '#c8c8c8' -border 1 "$tmp/$name.png"
  panels+=("$tmp/$name.png")
}

rows=()
for hand in ei migi; do
  panels=()
  render "${hand}_character.txt" "${hand}_classic" "標準の筆" "brush classic"
  render "${hand}_character.txt" "${hand}_mid" "墨の筆・中墨" "brush sumi" "density 60"
  render "${hand}_character.txt" "${hand}_dark" "墨の筆・濃墨" "brush sumi" "density 100"
  convert "${panels[@]}" -background white -splice 8x0 +append -chop 8x0 "$tmp/$hand-row.png"
  rows+=("$tmp/$hand-row.png")
done
mkdir -p "$(dirname "$out")"
convert "${rows[@]}" -background white -splice 0x8 -append -chop 0x8 -strip "$out"
echo "$out"
