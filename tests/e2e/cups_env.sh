# A private CUPS spooler for the printing tests, isolated from any system one:
# its own configuration, spool and state under a temporary directory, its
# socket there too, run as root in the foreground. Source this file, then:
#
#   cups_start DIR                 start cupsd under DIR, export CUPS_SERVER
#   cups_add_pdf_queue NAME FILE   a PDF printer whose jobs land in FILE
#   cups_set_default NAME          make NAME the system's default printer
#   cups_wait_for_file FILE [SEC]  wait until a job has written FILE
#   cups_page_log                  the jobs so far: "QUEUE ID job-name=[NAME]"
#   cups_stop                      stop cupsd (also safe when not started)
#
# The queues take the PDF the program hands to CUPS and write it to the file
# unchanged: their PPD declares a printer that reads PDF itself, so no filter
# rewrites the page on the way, and a small backend of ours ("pdfout:/path";
# CUPS sends file: devices outside /dev to /dev/null) writes the job out.
# DefaultResolution 300 dpi and 1/4-inch margins on A4 give the printer a
# known resolution and printable area.

CUPS_TEST_PID=""
CUPS_TEST_DIR=""

cups_start() {
  local dir=$1
  CUPS_TEST_DIR=$dir
  mkdir -p "$dir"/{conf/ppd,cache,state,spool,tmp,log,out,bin/backend}
  # The system's filters and backends, plus ours.
  local d
  for d in /usr/lib/cups/*; do
    [ "$(basename "$d")" = backend ] || ln -s "$d" "$dir/bin/"
  done
  ln -s /usr/lib/cups/backend/* "$dir/bin/backend/"
  cat >"$dir/bin/backend/pdfout" <<'EOF'
#!/bin/sh
# pdfout:/path/file.pdf - writes the job's document to that file.
[ $# -eq 0 ] && { echo 'file pdfout "Unknown" "Test PDF output"'; exit 0; }
out=${DEVICE_URI#pdfout:}
if [ -n "$6" ]; then cat "$6" >"$out.part"; else cat >"$out.part"; fi && mv "$out.part" "$out"
EOF
  # Mode 0700: cupsd runs the backend as root, so it can write anywhere.
  chmod 700 "$dir/bin/backend/pdfout"
  # Filters run as the lp user and must reach the spool below this directory.
  chmod 755 "$dir" "$dir/out"
  cat >"$dir/conf/cupsd.conf" <<EOF
Listen $dir/cups.sock
LogLevel info
# One line per job, with the name the job was given.
PageLogFormat %p %j job-name=[%{job-name}]
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
MaxJobs 100
PreserveJobHistory Yes
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess default
  JobPrivateValues default
  SubscriptionPrivateAccess default
  SubscriptionPrivateValues default
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
EOF
  cat >"$dir/conf/cups-files.conf" <<EOF
ServerRoot $dir/conf
CacheDir $dir/cache
StateDir $dir/state
RequestRoot $dir/spool
TempDir $dir/tmp
ServerBin $dir/bin
DataDir /usr/share/cups
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
Printcap $dir/state/printcap
SystemGroup root
EOF
  /usr/sbin/cupsd -f -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" \
    >"$dir/log/cupsd.out" 2>&1 &
  CUPS_TEST_PID=$!
  export CUPS_SERVER=$dir/cups.sock
  local i
  for i in $(seq 100); do
    if lpstat -r 2>/dev/null | grep -q "is running"; then return 0; fi
    if ! kill -0 "$CUPS_TEST_PID" 2>/dev/null; then break; fi
    sleep 0.1
  done
  echo "cupsd did not start:" >&2
  cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null
  return 1
}

cups_write_pdf_ppd() {
  cat >"$1" <<'EOF'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TESTPDF.PPD"
*Manufacturer: "Test"
*Product: "(Test PDF Printer)"
*ModelName: "Test PDF Printer"
*ShortNickName: "Test PDF Printer"
*NickName: "Test PDF Printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsFilter2: "application/pdf application/pdf 0 -"
*OpenUI *Resolution/Resolution: PickOne
*DefaultResolution: 300dpi
*Resolution 300dpi/300 DPI: ""
*CloseUI: *Resolution
*OpenUI *PageSize/Media Size: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageRegion Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "18 18 577 824"
*ImageableArea Letter/US Letter: "18 18 594 774"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/US Letter: "612 792"
EOF
}

cups_add_pdf_queue() {
  local name=$1 file=$2
  cups_write_pdf_ppd "$CUPS_TEST_DIR/tmp/$name.ppd"
  lpadmin -p "$name" -E -v "pdfout:$file" -P "$CUPS_TEST_DIR/tmp/$name.ppd"
}

cups_set_default() { lpadmin -d "$1"; }

cups_wait_for_file() {
  local file=$1 seconds=${2:-20} i
  for i in $(seq $((seconds * 10))); do
    # The job is done once no job is left pending or processing.
    if [ -s "$file" ] && [ -z "$(lpstat -o 2>/dev/null)" ]; then return 0; fi
    sleep 0.1
  done
  echo "no print job arrived in $file" >&2
  cat "$CUPS_TEST_DIR/log/error_log" >&2 2>/dev/null
  return 1
}

cups_page_log() { cat "$CUPS_TEST_DIR/log/page_log" 2>/dev/null; }

cups_stop() {
  if [ -n "$CUPS_TEST_PID" ]; then
    kill "$CUPS_TEST_PID" 2>/dev/null
    wait "$CUPS_TEST_PID" 2>/dev/null
    CUPS_TEST_PID=""
  fi
}
