# A private CUPS server with one PDF printer for the print screen tests (sourced by run_e2e.sh).
# start_pdf_printer DIR: starts cupsd (configuration, spool and logs in DIR) in the foreground
# of a background job, adds the queue TALVO_PDF (cups-pdf, its output in DIR/pdf) as the
# server's default and exports CUPS_SERVER for Wine. Returns non-zero with a reason in
# TALVO_CUPS_REASON when it cannot. stop_pdf_printer stops that cupsd by its pid and removes
# the cups-pdf instance file.

start_pdf_printer() {
  local dir="$1"
  TALVO_CUPS_REASON=""
  if [ "$(id -u)" -ne 0 ]; then TALVO_CUPS_REASON="cupsd and the cups-pdf backend need root"; return 1; fi
  for tool in cupsd lpadmin lpstat pdftotext pdftoppm; do
    command -v "$tool" >/dev/null || { TALVO_CUPS_REASON="$tool is not installed"; return 1; }
  done
  [ -x /usr/lib/cups/backend/cups-pdf ] || { TALVO_CUPS_REASON="the cups-pdf backend is not installed"; return 1; }
  local ppd
  ppd="$(ls /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd /usr/share/ppd/cups-pdf/*.ppd 2>/dev/null | head -1)"
  [ -n "$ppd" ] || { TALVO_CUPS_REASON="no cups-pdf PPD"; return 1; }
  rm -rf "$dir"
  mkdir -p "$dir/etc/ppd" "$dir/state" "$dir/cache" "$dir/spool/tmp" "$dir/log" "$dir/pdf" "$dir/pdf-spool"
  chmod 755 "$dir" "$dir/pdf"
  TALVO_CUPS_SOCKET="$dir/cups.sock"
  cat > "$dir/etc/cupsd.conf" <<CONF
Listen $TALVO_CUPS_SOCKET
LogLevel warn
Browsing Off
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
CONF
  cat > "$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
StateDir $dir/state
CacheDir $dir/cache
RequestRoot $dir/spool
TempDir $dir/spool/tmp
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
SystemGroup root
CONF
  # cups-pdf reads the settings of instance NAME (device URI cups-pdf:/NAME) from its own
  # folder; the name is unique to this run.
  TALVO_CUPS_INSTANCE="talvo-test-$$-$RANDOM"
  TALVO_CUPS_INSTANCE_FILE="/etc/cups/cups-pdf-$TALVO_CUPS_INSTANCE.conf"
  printf 'Out %s\nSpool %s\nLog %s\nLabel 1\nTitlePref 1\nGrp root\n' "$dir/pdf" "$dir/pdf-spool" "$dir/log" \
    > "$TALVO_CUPS_INSTANCE_FILE" || { TALVO_CUPS_REASON="cannot write $TALVO_CUPS_INSTANCE_FILE"; return 1; }
  cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
  TALVO_CUPSD_PID=$!
  export CUPS_SERVER="$TALVO_CUPS_SOCKET"
  local ready=""
  for _ in $(seq 100); do
    kill -0 "$TALVO_CUPSD_PID" 2>/dev/null || break
    [ -S "$TALVO_CUPS_SOCKET" ] && LC_ALL=C lpstat -r 2>/dev/null | grep -q 'is running' && { ready=1; break; }
    sleep 0.2
  done
  if [ -z "$ready" ]; then
    TALVO_CUPS_REASON="cupsd did not start: $(tail -3 "$dir/log/cupsd.out" "$dir/log/error_log" 2>/dev/null | tr '\n' ' ')"
    stop_pdf_printer
    return 1
  fi
  local added=""
  for _ in 1 2 3 4 5; do
    if lpadmin -p TALVO_PDF -E -v "cups-pdf:/$TALVO_CUPS_INSTANCE" -P "$ppd" >"$dir/log/lpadmin.out" 2>&1 &&
       lpadmin -d TALVO_PDF >>"$dir/log/lpadmin.out" 2>&1; then
      added=1
      break
    fi
    sleep 1
  done
  if [ -z "$added" ]; then
    TALVO_CUPS_REASON="the PDF queue cannot be added: $(tr '\n' ' ' < "$dir/log/lpadmin.out")"
    stop_pdf_printer
    return 1
  fi
  TALVO_PDF_DIR="$dir/pdf"
  return 0
}

stop_pdf_printer() {
  if [ -n "${TALVO_CUPSD_PID:-}" ]; then
    kill "$TALVO_CUPSD_PID" 2>/dev/null
    wait "$TALVO_CUPSD_PID" 2>/dev/null
    TALVO_CUPSD_PID=""
  fi
  [ -n "${TALVO_CUPS_INSTANCE_FILE:-}" ] && rm -f "$TALVO_CUPS_INSTANCE_FILE"
  TALVO_CUPS_INSTANCE_FILE=""
  return 0
}

# wait_for_pdfs COUNT SECONDS: waits until COUNT finished PDF files are in TALVO_PDF_DIR.
wait_for_pdfs() {
  local want="$1" deadline=$((SECONDS + $2)) count
  while [ $SECONDS -lt $deadline ]; do
    count="$(find "$TALVO_PDF_DIR" -name '*.pdf' -size +0 2>/dev/null | wc -l)"
    if [ "$count" -ge "$want" ] && ! lpstat -o 2>/dev/null | grep -q .; then sleep 1; return 0; fi
    sleep 0.5
  done
  return 1
}
