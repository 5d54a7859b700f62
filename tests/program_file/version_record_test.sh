#!/usr/bin/env bash
# The program file carries its version record: readelf lists the note
# "TALVEN" of type NT_VERSION, and its text holds every entry of the record.
#   version_record_test.sh BUILD_DIR
set -euo pipefail
BIN=${TALVEN_BIN:-$1/TALVEN}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
[ -x "$BIN" ] || fail "no program at $BIN"

notes=$(readelf -n "$BIN")
grep -A1 "^Displaying notes found in: .note.talven.version" <<<"$notes" >/dev/null ||
  fail "no version note in $BIN: $notes"
grep -E "^ +TALVEN +0x[0-9a-f]+[[:space:]]+NT_VERSION" <<<"$notes" >/dev/null ||
  fail "the version note is not owner TALVEN, type NT_VERSION: $notes"

# The note's texts, one a line, as `strings` shows them too: the data after
# the 20 bytes of note header and owner name.
note=$(mktemp)
trap 'rm -f "$note"' EXIT
objcopy -O binary --only-section=.note.talven.version "$BIN" "$note"
mapfile -t texts < <(tail -c +21 "$note" | tr '\0' '\n' | grep -v '^$')
expected=(
  "FILEVERSION=1.4.2.7"
  "PRODUCTVERSION=1.4.2.7"
  "FILEFLAGS=0"
  "FILEOS=VOS__WINDOWS32"
  "FILETYPE=VFT_APP"
  "StringFileInfo=041103A4"
  "CompanyName=TALVEN developers"
  "FileDescription="
  "FileVersion=1.4.2.7"
  "InternalName=TALVEN"
  "LegalCopyright=Copyright (C) TALVEN developers"
  "LegalTrademarks="
  "OriginalFilename=TALVEN.exe"
  "ProductName=TALVEN"
  "ProductVersion=1.4"
  "Comments="
  "Translation=0x0411, 932"
)
[ "$(printf '%s\n' "${texts[@]}")" = "$(printf '%s\n' "${expected[@]}")" ] ||
  fail "the version note reads:
$(printf '  %s\n' "${texts[@]}")"
grep -qx "FileVersion=1.4.2.7" <<<"$(strings "$BIN")" || fail "strings does not show FileVersion=1.4.2.7"
echo "ok: version note with ${#texts[@]} entries"
