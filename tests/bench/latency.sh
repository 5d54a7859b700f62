#!/usr/bin/env bash
# Input-to-pixel latency of the brush under Xvfb, beside a bare Xlib client
# (the floor) and mtpaint when it is installed, run alternately in one X
# session so that they share the machine's load alike.
#
#   bash tests/bench/latency.sh [--sizes "588x464 3840x2160"] [--rounds 3]
#                               [--moves 60] [--sheets 4] [--build DIR] [--smoke]
#                               [--brush sumi] [--paper hanshi] [--zoom "25 100 400"]
#                               [--strokes 100]
#
# Whole-sheet changes: in each round the same TALVEN then draws a stroke over
# the whole paper and undoes it (Ctrl+Z), draws it again and starts a new
# sheet (Ctrl+N), --sheets times; each key is timed until the whole stroke is
# gone from the screen ("undo", "new"); then it draws it once more and a
# window over the whole paper goes away, timed until the stroke is back
# ("expose"). A TALVEN started small grows to the size's window once, timed
# until the paper's new far corner is white ("grow"). Beside them, a bare Xlib client puts
# a whole paper-sized sheet through the socket (XPutImage) and through shared
# memory (XShmPutImage), each followed by XSync ("put", "shmput"), and the
# shared-memory put timed as TALVEN's changes are, until the screen shows it
# all ("shmseen").
#
# Each size is a paper size (the program's client area); the window is sized
# so through TALVEN.ini. --smoke: one short round at the small size, which
# must see ink in every program but asserts nothing about time.
# --brush sumi: the program is also run with the ink brush (a copy of it
# with [BRUSH] MODEL=sumi in its TALVEN.ini), right after the classic brush
# in every round, as "TALVEN-ink".
# --paper hanshi: the program is also run on the 半紙 ([PAPER] MODE=hanshi
# in its TALVEN.ini) at each zoom of --zoom (steps of the zoom: 25, 33, 50,
# 67, 100, 150, 200, 300, 400; default "25 100 400"), set with Ctrl+1 and
# Ctrl+- or Ctrl++ after the start, right after the window paper in every
# round, as "hanshi-Z%"; its strokes start near the middle of the paper,
# where the sheet lies at every zoom. At 400 % it then draws over the whole
# paper and scrolls and zooms the view with the wheel, timed until the
# screen shows it ("scroll", "zoom"), beside the bare client's puts. Then a
# 半紙 at its fitted zoom takes --strokes short strokes (default 100) and
# undoes them one by one with Ctrl+Z and redoes them with Ctrl+Y, each timed
# until the screen shows the stroke gone or back ("undos", "redos").
# Also prints the time from start to the mapped window and the resident
# memory at start.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$here/../.." && pwd)/build
sizes="588x464 3840x2160" rounds=3 moves=60 sheets=4 smoke=0 ink=0 hanshi=0 zooms="25 100 400"
strokes=100
while (($#)); do
  case $1 in
    --sizes) sizes=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --moves) moves=$2; shift 2 ;;
    --sheets) sheets=$2; shift 2 ;;
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --smoke) smoke=1 sizes=588x464 rounds=1 moves=8 sheets=1 strokes=4; shift ;;
    --strokes) strokes=$2; shift 2 ;;
    --brush)
      case $2 in
        sumi) ink=1 ;;
        classic) ink=0 ;;
        *) echo "--brush takes classic or sumi" >&2; exit 2 ;;
      esac
      shift 2 ;;
    --paper)
      case $2 in
        hanshi) hanshi=1 ;;
        window) hanshi=0 ;;
        *) echo "--paper takes window or hanshi" >&2; exit 2 ;;
      esac
      shift 2 ;;
    --zoom) zooms=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
# The zoom steps from 100 %, as Ctrl++ and Ctrl+- go.
zoom_keys() { # PERCENT: the keys that bring 100 % there
  local steps=(25 33 50 67 100 150 200 300 400) i at=4
  for i in "${!steps[@]}"; do [[ ${steps[$i]} == "$1" ]] && break; done
  [[ ${steps[$i]} == "$1" ]] || { echo "--zoom takes steps of the zoom, not $1" >&2; exit 2; }
  local keys=(ctrl+1)
  while ((at > i)); do keys+=(ctrl+minus); at=$((at - 1)); done
  while ((at < i)); do keys+=(ctrl+plus); at=$((at + 1)); done
  echo "${keys[@]}"
}
for zoom in $zooms; do zoom_keys "$zoom" >/dev/null; done
probe=$build/ink_latency
[[ -x $build/TALVEN && -x $probe ]] || { echo "build TALVEN and ink_latency first ($build)" >&2; exit 2; }
mtpaint=$(command -v mtpaint || true)
((smoke)) && mtpaint=""

# The menu bar above the client area under Xvfb's default fonts, and the
# tool bar and status bar around the paper inside it.
menu_height=18 tool_bar=33 status_bar=21
step=20 cols=6

work=$(mktemp -d /tmp/talven-latency.XXXXXX)
xvfb_pid="" app_pid=""
# shellcheck disable=SC2317  # run by the EXIT trap
cleanup() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb() {  # WIDTHxHEIGHT of the screen
  # Xvfb picks a free display itself and writes its number to the fd. No
  # reset when the last client leaves: a program started while the server
  # resets is refused its connection, and Qt then aborts.
  local fifo=$work/displayfd.$1 number=""
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
  xvfb_pid=$!
  read -r -t 20 number <"$fifo" || true
  if [[ -n $number ]]; then
    export DISPLAY=:$number
    for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.05; done
  fi
  echo "Xvfb did not start" >&2
  exit 1
}

now_ms() { date +%s%3N; }

# Starts a program, waits for its window; sets app_pid, win and started_ms.
# The window is a top-level one: TALVEN's paper is a window inside it.
# Fails when no window shows within about 8 s.
launch() {
  local t0
  t0=$(now_ms)
  (cd "$work" && exec "$@" >/dev/null 2>&1) &
  app_pid=$!
  win=""
  for _ in $(seq 1 800); do
    win=$(xdotool search --maxdepth 1 --onlyvisible --pid "$app_pid" 2>/dev/null | tail -n 1 || true)
    [[ -n $win ]] && break
    sleep 0.01
  done
  started_ms=$(($(now_ms) - t0))
  [[ -n $win ]]
}

stop() {
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
}

rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }

failed=0
no_window() { # NAME
  printf '%-10s %-10s FAILED: no window after %d ms\n' "$1" "$size" "$started_ms"
  failed=1
}

# measure NAME OX OY [STEP COLS MOVES]: probes the window $win from (OX, OY)
# inside it, in rows of COLS moves of STEP pixels (default $step, $cols and
# $moves).
measure() {
  # shellcheck disable=SC2034  # set together by the geometry eval below
  local name=$1 ox=$2 oy=$3 X Y WIDTH HEIGHT SCREEN WINDOW result
  local move_step=${4:-$step} move_cols=${5:-$cols} move_count=${6:-$moves}
  sleep "${SETTLE:-1.5}"
  # Looked up again: a program may replace its first window (a splash).
  win=$(xdotool search --maxdepth 1 --onlyvisible --pid "$app_pid" 2>/dev/null | tail -n 1 || true)
  local geometry
  if ! geometry=$(xdotool getwindowgeometry --shell "$win" 2>/dev/null); then
    printf '%-10s %-10s FAILED: no window\n' "$name" "$size"
    failed=1
    return
  fi
  eval "$geometry"
  local rss
  rss=$(rss_kb "$app_pid")
  if result=$("$probe" probe $((X + ox)) $((Y + oy)) "$move_count" "$move_step" "$move_cols"); then
    printf '%-10s %-10s %s   (window after %d ms, %d MB resident)\n' "$name" "$size" \
      "$result" "$started_ms" $((rss / 1024))
  else
    printf '%-10s %-10s FAILED: %s\n' "$name" "$size" "$result"
    failed=1
  fi
}

# paper_geometry CASE: the TALVEN window $win's X, Y, WIDTH and HEIGHT into
# the caller's locals; false, with CASE's failure printed, when it is gone.
paper_geometry() {
  local geometry
  if ! geometry=$(xdotool getwindowgeometry --shell "$win" 2>/dev/null); then
    printf '%-8s %-10s FAILED: no window\n' "$1" "$size"
    failed=1
    return 1
  fi
  eval "$geometry"
}

# probe_lines CASE SUFFIX ARGS...: runs the probe with ARGS and prints each of
# its lines under its label (SUFFIX added) and the size, or CASE's failure.
probe_lines() {
  local case=$1 suffix=$2 result label line
  shift 2
  if result=$("$probe" "$@"); then
    while read -r label line; do printf '%-8s %-10s %s\n' "$label$suffix" "$size" "$line"; done \
      <<<"$result"
  else
    printf '%-8s %-10s FAILED: %s\n' "$case" "$size" "$result"
    failed=1
  fi
}

# measure_sheet: whole-sheet changes in the running TALVEN window $win.
measure_sheet() {
  # shellcheck disable=SC2034  # set together by paper_geometry
  local X Y WIDTH HEIGHT SCREEN WINDOW
  paper_geometry sheet || return 0
  local top=$((Y + menu_height + tool_bar)) height=$((HEIGHT - menu_height - tool_bar - status_bar))
  probe_lines sheet "" sheet "$X" "$top" "$WIDTH" "$height" "$sheets"
}

# measure_grow: the first maximise of a small TALVEN window $win to the
# size's window, timed until the paper's new far corner shows white.
measure_grow() {
  local result
  sleep "${SETTLE:-1.5}"
  local paper_bottom=$((menu_height + h - status_bar))
  if result=$("$probe" grow "$win" "$w" $((h + menu_height)) $((w - 20)) $((paper_bottom - 20))); then
    printf '%-8s %-10s %s\n' grow "$size" "${result#grow }"
  else
    printf '%-8s %-10s FAILED: %s\n' grow "$size" "$result"
    failed=1
  fi
}

# measure_view: scrolls and zooms of the 半紙's view in the running TALVEN
# window $win, zoomed in so far that the sheet covers the paper.
measure_view() {
  # shellcheck disable=SC2034  # set together by paper_geometry
  local X Y WIDTH HEIGHT SCREEN WINDOW
  paper_geometry view || return 0
  # Less the scroll bars at the right and the bottom.
  local top=$((Y + menu_height + tool_bar)) height=$((HEIGHT - menu_height - tool_bar - status_bar - 20))
  probe_lines view "" view "$X" "$top" $((WIDTH - 20)) "$height" "$sheets"
}

# measure_history: many undos and redos on the fitted 半紙 in the running
# TALVEN window $win: short strokes in a grid over a box in the middle of
# the paper, which the sheet covers.
measure_history() {
  # shellcheck disable=SC2034  # set together by paper_geometry
  local X Y WIDTH HEIGHT SCREEN WINDOW
  sleep "${SETTLE:-1.5}"
  paper_geometry history || return 0
  # The fitted sheet is 0.73 times as wide as high and spans the paper's
  # height less the margins: a box half as wide and 0.7 times as high lies
  # on it.
  local height=$((HEIGHT - menu_height - tool_bar - status_bar))
  local box_w=$((height / 2)) box_h=$((height * 7 / 10))
  local left=$((X + (WIDTH - box_w) / 2)) top=$((Y + menu_height + tool_bar + (height - box_h) / 2))
  probe_lines history s history "$left" "$top" "$box_w" "$box_h" "$strokes"
}

# measure_put W H: a bare client's whole-sheet put, socket and shared memory.
measure_put() {
  local result label line
  if result=$("$probe" put "$1" "$2" $((sheets * 2))); then
    while read -r label line; do
      label=${label%image}
      printf '%-8s %-10s %s\n' "${label#x}" "$size" "$line"
    done <<<"$result"
  else
    printf '%-8s %-10s FAILED: %s\n' put "$size" "$result"
    failed=1
  fi
}

for size in $sizes; do
  w=${size%x*} h=${size#*x}
  start_xvfb "$((w + 100))x$((h + 200))"
  mkdir -p "$work/talven" "$work/talven-ink" "$work/talven-hanshi"
  cp "$build/TALVEN" "$work/talven/TALVEN"
  ((hanshi)) && cp "$build/TALVEN" "$work/talven-hanshi/TALVEN"
  ((ink)) && cp "$build/TALVEN" "$work/talven-ink/TALVEN"
  [[ -n $mtpaint ]] && convert -size "$size" xc:white "$work/paper.png"
  echo "--- paper $size, $rounds round(s) of $moves moves, step $step px"
  for _ in $(seq 1 "$rounds"); do
    # The window (and so the paper) is sized through the settings file.
    printf '[WINDOW]\nTOP=0\nLEFT=0\nWIDTH=%d\nHEIGHT=%d\n' "$w" $((h + menu_height)) \
      >"$work/talven/TALVEN.ini"
    if launch "$work/talven/TALVEN"; then
      measure TALVEN 120 150
      measure_sheet
    else
      no_window TALVEN
    fi
    stop
    # The same from a small window, grown to this size once.
    printf '[WINDOW]\nTOP=0\nLEFT=0\nWIDTH=%d\nHEIGHT=%d\n' 588 $((464 + menu_height)) \
      >"$work/talven/TALVEN.ini"
    if ((w > 588 || h > 464)); then
      if launch "$work/talven/TALVEN"; then measure_grow; else no_window TALVEN; fi
      stop
    fi
    if ((ink)); then
      printf '[WINDOW]\nTOP=0\nLEFT=0\nWIDTH=%d\nHEIGHT=%d\n[BRUSH]\nMODEL=sumi\nDENSITY=100\n' \
        "$w" $((h + menu_height)) >"$work/talven-ink/TALVEN.ini"
      if launch "$work/talven-ink/TALVEN"; then
        measure TALVEN-ink 120 150
      else
        no_window TALVEN-ink
      fi
      stop
    fi
    if ((hanshi)); then
      printf '[WINDOW]\nTOP=0\nLEFT=0\nWIDTH=%d\nHEIGHT=%d\n[PAPER]\nMODE=hanshi\n' \
        "$w" $((h + menu_height)) >"$work/talven-hanshi/TALVEN.ini"
      for zoom in $zooms; do
        if launch "$work/talven-hanshi/TALVEN"; then
          sleep 0.5
          # shellcheck disable=SC2046  # one key a word
          xdotool windowfocus --sync "$win" key --delay 150 $(zoom_keys "$zoom")
          if ((zoom > 100)); then
            # The same stroke on the sheet: moves as many sheet pixels as on
            # the window paper, in rows of two from near the paper's top
            # left, which the zoomed sheet covers, as many as fit.
            zoom_step=$((step * zoom / 100))
            zoom_rows=$(((h - tool_bar - status_bar - 80) / zoom_step))
            zoom_moves=$((zoom_rows * 3 < moves ? zoom_rows * 3 : moves))
            measure "hanshi-$zoom%" 40 $((menu_height + tool_bar + 40)) "$zoom_step" 2 "$zoom_moves"
            ((zoom == 400)) && measure_view
          else
            measure "hanshi-$zoom%" $((w / 2 - 60)) \
              $((menu_height + tool_bar + (h - tool_bar - status_bar) / 2 - 90))
          fi
        else
          no_window "hanshi-$zoom%"
        fi
        stop
      done
      if launch "$work/talven-hanshi/TALVEN"; then measure_history; else no_window hanshi; fi
      stop
    fi
    measure_put "$w" $((h - tool_bar - status_bar))
    if [[ -n $mtpaint ]]; then
      if launch "$mtpaint" "$work/paper.png"; then measure mtpaint 200 200; else no_window mtpaint; fi
      stop
    fi
    if launch "$probe" floor; then measure floor 100 100; else no_window floor; fi
    stop
  done
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
done
exit $failed
