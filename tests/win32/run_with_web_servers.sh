#!/bin/bash
# Runs Windows tests under Wine against local servers that it starts and stops by their pids:
# a plain HTTP test server (which also hands out the test authority's revocation list and has
# a page that answers late), the same over TLS with a certificate of the test authority, and
# with --tlwebd the web search service over HTTP and, when port 443 is free, over HTTPS.
# Usage: run_with_web_servers.sh BUILD_DIR SOURCE_DIR [--tlwebd NATIVE_BIN SAMPLE_DIR] [TEST ARGS...]
set -u
build="$1" source="$2"
shift 2
tlwebd_bin="" sample=""
if [ "${1:-}" = --tlwebd ]; then
  tlwebd_bin="$2" sample="$3"
  shift 3
fi
work="$build/internet-test-$$"
certificates="$work/certificates"
rm -rf "$work"
mkdir -p "$certificates"
source "$source/tests/support/web_services.sh"
trap 'stop_web_services; rm -rf "$work"' EXIT

start_test_server plain "$certificates" || exit 1
TALVO_WEB_PORT="$port"
sh "$source/tests/support/make_test_certificates.sh" "$certificates" "http://127.0.0.1:$TALVO_WEB_PORT/ca.crl" || exit 1
start_test_server tls "$certificates" "$certificates/server.pem" "$certificates/server.key" || exit 1
export TALVO_WEB_PORT TALVO_WEB_TLS_PORT="$port"
export TALVO_WEB_CA="$(windows_path "$certificates/ca.pem")"

if [ -n "$tlwebd_bin" ]; then
  prepare_tlwebd "$tlwebd_bin" "$sample" || exit 1
  start_tlwebd plain 0 || exit 1
  export TALVO_WEBD_PORT="$port" TALVO_WEBD_PASSWORD="$webd_password" TALVO_WEBD_LOG="$(windows_path "$webd/plain.log")"
  export TALVO_SAMPLE_DVD="$(windows_path "$sample/dvd/TALVODV")" TALVO_SAMPLE_CR="$(windows_path "$sample/current/TALVOCR")"
  # The library reaches TLS only on port 443.
  if ! (exec 3<>/dev/tcp/127.0.0.1/443) 2>/dev/null &&
     start_tlwebd tls 443 "$certificates/server.pem" "$certificates/server.key"; then
    export TALVO_WEBD_TLS=1
  fi
fi

# The tests run from a folder of their own (the library reads its settings beside itself, and
# the other Windows tests write theirs in the build's bin folder).
mkdir -p "$work/bin"
cp "$build/bin/win32_tests.exe" "$build/bin/talvo.dll" "$work/bin/"
for table in "$build"/bin/*.TXT "$build"/bin/*.txt; do [ -f "$table" ] && cp "$table" "$work/bin/"; done
export TALVO_WINEPREFIX="${TALVO_WINEPREFIX:-$build/wineprefix}"
cd "$work/bin" && "$source/cmake/wine-run.sh" "$work/bin/win32_tests.exe" "$@"
