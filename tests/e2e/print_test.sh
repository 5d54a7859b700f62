#!/usr/bin/env bash
# Printing through a real spooler: a private cupsd with two PDF printers
# (300 dpi, A4 with 1/4-inch margins); the program prints with Ctrl+P and the
# dialogs are answered with the keyboard. Checked: one page; the paper's
# picture at its own pixel size (paper pixels / 300 dpi) at the top-left
# corner of the printable area; its pixels equal the paper's (saved with Save
# As, and as shown on the screen); an empty job name; no temporary file left;
# Printer set-up choosing the printer for the next Print, Cancel keeping it;
# and without any printer, the error box. Runs cupsd as root (no system
# spooler is touched or needed).
#   print_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cups_env.sh"
e2e_init "$@"
# cupsd goes first, then the program, X server and work dir.
trap 'status=$?; set +e; cups_stop; (exit $status); e2e_cleanup' EXIT
for tool in pdfinfo pdfimages lpadmin /usr/sbin/cupsd; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (run scripts/setup.sh)"
done

OUT=$WORK/cups/out
cups_start "$WORK/cups" >/dev/null || fail "cannot start cupsd"
cups_add_pdf_queue PDF1 "$OUT/one.pdf" 2>/dev/null
cups_add_pdf_queue PDF2 "$OUT/two.pdf" 2>/dev/null
cups_set_default PDF1
# The program's temporary directory, to see that nothing stays in it; Qt's
# runtime directory goes elsewhere.
export TMPDIR=$WORK/apptmp XDG_RUNTIME_DIR=$WORK/runtime
mkdir -p "$TMPDIR" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

start_xvfb
start_app
paper_origin >/dev/null
drag $((PAPER_X + 60)) $((PAPER_Y + 50)) $((PAPER_X + 400)) $((PAPER_Y + 200)) 25
drag $((PAPER_X + 500)) $((PAPER_Y + 30)) $((PAPER_X + 120)) $((PAPER_Y + 320)) 25
screenshot "$PAPER_X" "$PAPER_Y" "$PAPER_W" "$PAPER_H" "$WORK/screen.png"

# A modal dialog of the program, by its title; no window manager gives it
# the keyboard, so it is focused here.
dialog() {
  local win
  win=$(timeout 10 xdotool search --sync --onlyvisible --name "$1" | head -n1) ||
    fail "no dialog '$1' appeared: $(cat "$WORK/app.log")"
  xdotool windowfocus --sync "$win"
  sleep 0.3
  echo "$win"
}
dialog_keys() {
  local k
  for k in "$@"; do
    xdotool key --clearmodifiers "$k"
    sleep 0.2
  done
}
wait_dialog_closed() {
  local i
  for i in $(seq 50); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "dialog '$1' stays open"
}

# The paper as a file: Save (no current file) opens Save As.
key ctrl+s
dialog "名前を付けて保存" >/dev/null
xdotool type --delay 20 "$WORK/paper.bmp"
dialog_keys Return
wait_dialog_closed "名前を付けて保存"
[ -s "$WORK/paper.bmp" ] || fail "Save As wrote no picture"
read -r PAPER_FILE_W PAPER_FILE_H <<<"$(identify -format '%w %h' "$WORK/paper.bmp")"

# --- Print to the default printer ----------------------------------------
key ctrl+p
dialog '^印刷$' >/dev/null
dialog_keys Return
cups_wait_for_file "$OUT/one.pdf" || fail "nothing printed"

pages=$(pdfinfo "$OUT/one.pdf" | awk '/^Pages:/ {print $2}')
[ "$pages" = 1 ] || fail "$pages pages printed, expected 1"
pass "one page"

# pdfimages -list: page num type width height color comp bpc enc interp
# object ID x-ppi y-ppi size ratio
images=$(pdfimages -list "$OUT/one.pdf" | tail -n +3)
[ "$(wc -l <<<"$images")" = 1 ] || fail "expected one picture on the page: $images"
read -r _ _ _ img_w img_h _ _ _ img_enc _ _ _ ppi_x ppi_y _ <<<"$images"
[ "$img_w $img_h" = "$PAPER_FILE_W $PAPER_FILE_H" ] ||
  fail "printed picture is ${img_w}x$img_h, the paper ${PAPER_FILE_W}x$PAPER_FILE_H"
[ "$ppi_x $ppi_y" = "300 300" ] || fail "picture printed at $ppi_x x $ppi_y ppi, not the printer's 300"
[ "$img_enc" = image ] || fail "picture stored as $img_enc (lossy?)"
pass "picture ${img_w}x$img_h at 300 ppi = $(python3 -c "print($img_w/300, 'x', $img_h/300)") inches"

# Where the picture lies: the transformation in force at its "Do" in the
# page's content, as a rectangle in points from the page's top-left corner.
placement=$(
  python3 - "$OUT/one.pdf" <<'PY'
import re, sys, zlib
data = open(sys.argv[1], "rb").read()
page_h = float(re.search(rb"/MediaBox \[\s*\S+\s+\S+\s+\S+\s+(\S+)\s*\]", data).group(1))
found = []
for m in re.finditer(rb"stream\r?\n", data):
    head = data[data.rfind(b" obj", 0, m.start()):m.start()]
    if data[m.start() - 3:m.start()] == b"end" or b"/Subtype /Image" in head \
            or b"/FlateDecode" not in head:
        continue
    body = zlib.decompressobj().decompress(data[m.end():data.index(b"endstream", m.end())])
    ctm, stack, operands = (1, 0, 0, 1, 0, 0), [], []
    for token in body.split():
        try:
            operands.append(float(token))
            continue
        except ValueError:
            pass
        if token == b"q":
            stack.append(ctm)
        elif token == b"Q":
            ctm = stack.pop()
        elif token == b"cm":
            a, b, c, d, e, f = operands[-6:]
            A, B, C, D, E, F = ctm
            ctm = (a * A + b * C, a * B + b * D, c * A + d * C, c * B + d * D,
                   e * A + f * C + E, e * B + f * D + F)
        elif token == b"Do":
            a, b, c, d, e, f = ctm
            xs = [e, a + e, c + e, a + c + e]
            ys = [f, b + f, d + f, b + d + f]
            found.append((min(xs), page_h - max(ys), max(xs) - min(xs), max(ys) - min(ys)))
        if not token.startswith(b"/"):
            operands = []
for left, top, width, height in found:
    print(f"{left:.3f} {top:.3f} {width:.3f} {height:.3f}")
PY
)
expected=$(python3 -c "print(f'{18:.3f} {18:.3f} {$img_w*72/300:.3f} {$img_h*72/300:.3f}')")
[ "$placement" = "$expected" ] ||
  fail "picture placed at '$placement' (left top width height, pt), expected '$expected'"
pass "picture at the printable area's top-left corner, unscaled: $placement pt"

pdfimages -png "$OUT/one.pdf" "$WORK/printed"
images_equal "$WORK/printed-000.png" "$WORK/paper.bmp" || fail "printed pixels differ from the saved paper"
images_equal "$WORK/printed-000.png" "$WORK/screen.png" "$PAPER_W" "$PAPER_H" ||
  fail "printed pixels differ from the paper on the screen"
pass "printed pixels equal the paper's"

grep -qx "PDF1 [0-9]* job-name=\[\]" <(cups_page_log) ||
  fail "job not sent with an empty name: $(cups_page_log)"
pass "empty job name"

leftovers=$(ls -A "$TMPDIR")
[ -z "$leftovers" ] || fail "left in the temporary directory: $leftovers"
pass "no temporary file left"

# --- Printer set-up: its choice is the next Print's printer ----------------
# The printer list has the keyboard when the dialog opens.
key alt+f r
dialog 'ﾌﾟﾘﾝﾀの設定' >/dev/null
dialog_keys Down Return
wait_dialog_closed 'ﾌﾟﾘﾝﾀの設定'
key ctrl+p
dialog '^印刷$' >/dev/null
dialog_keys Return
cups_wait_for_file "$OUT/two.pdf" || fail "Print after choosing PDF2 in Printer set-up did not print there"
pass "printer chosen in Printer set-up used by Print"

# Cancel keeps PDF2 although PDF1 was picked in the dialog.
rm -f "$OUT/two.pdf"
key alt+f r
dialog 'ﾌﾟﾘﾝﾀの設定' >/dev/null
dialog_keys Up Escape
wait_dialog_closed 'ﾌﾟﾘﾝﾀの設定'
key ctrl+p
dialog '^印刷$' >/dev/null
dialog_keys Return
cups_wait_for_file "$OUT/two.pdf" || fail "Print after a cancelled Printer set-up did not go to PDF2"
[ "$(cups_page_log | grep -c '^PDF1 ')" = 1 ] || fail "a job went to PDF1: $(cups_page_log)"
pass "cancelled Printer set-up keeps the printer"

close_app
wait_app_exit

# --- No printer installed -------------------------------------------------
# The error box is a window of its own with the application's title; Qt's box
# on X11 offers no way to read its text (Ctrl+C copies only on Windows), so
# its exact text is checked by the form tests, and its picture is kept here.
export CUPS_SERVER=$WORK/no-such-spooler.sock
start_app
key ctrl+p
box=$(dialog '^TALVEN$')
[ "$box" != "$APP_WIN" ] || fail "no error box"
read -r bx by bw bh < <(window_geometry "$box")
screenshot "$bx" "$by" "$bw" "$bh" "$WORK/no-printer-box.png"
dialog_keys Return
wait_dialog_closed '^TALVEN$'
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended after the error"
leftovers=$(ls -A "$TMPDIR")
[ -z "$leftovers" ] || fail "left in the temporary directory after the failure: $leftovers"
pass "no printer: error box, program goes on, no temporary file left"

close_app
wait_app_exit
