#!/usr/bin/env bash
# The stroke measures of the ink brush's form tests taken on brush-written
# type: 一 十 川 口 rendered with ImageMagick in Debian's brush fonts, each
# measured by measure_glyph, so that the tests' thresholds can be read
# against what a brush leaves. Not part of the test suite.
#
#   bash tests/form/calibrate_stroke_measures.sh [BUILD_DIR] [POINT_SIZE]
#
# Needs measure_glyph (built), ImageMagick's convert, and the fonts
# (apt-get install fonts-kouzan-mouhitsu fonts-aoyagi-kouzan-t). The point
# size sets the body width; the default gives bodies of about 20-30 px, as
# the ink brush's middle sizes lay.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
points=${2:-220}
measure=$build/measure_glyph
[[ -x $measure ]] || { echo "build measure_glyph first ($build)" >&2; exit 2; }

fonts=(
  /usr/share/fonts/truetype/kouzan-mouhitsu/kouzan-mouhitsu.ttf
  /usr/share/fonts/truetype/aoyagi-kouzan-t/AoyagiKouzanT.ttf
)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for font in "${fonts[@]}"; do
  [[ -f $font ]] || { echo "missing $font" >&2; continue; }
  echo "== $(basename "$font") at ${points} pt"
  : >"$tmp/all"
  for pair in 一:horizontal 十:cross 川:verticals 口:corner; do
    glyph=${pair%%:*} mode=${pair#*:}
    convert -size $((points * 2))x$((points * 2)) xc:white -font "$font" -pointsize "$points" \
      -fill black -gravity center -annotate +0+0 "$glyph" -colorspace Gray -depth 8 \
      "pgm:$tmp/glyph.pgm"
    echo "-- $glyph"
    "$measure" "$mode" "$tmp/glyph.pgm" | tee -a "$tmp/all"
  done
  # The font as a whole: the median of its five heads (一, 十's vertical,
  # 川's three), and 川's verticals against 一.
  echo "-- summary"
  grep 'head_slope=' "$tmp/all" | cut -d= -f2 | sort -g | awk '{v[NR] = $1} END {print "median_head_slope=" v[int((NR + 1) / 2)]}'
  awk -F= '/^vertical[0-9]_width=/ {s += $2; n++} /^width=/ && !w {w = $2}
    END {printf "kawa_vs_ichi=%.2f\n", s / n / w}' "$tmp/all"
done
