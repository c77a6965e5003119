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
mkdir -p "$work/ports" "$certificates"
server="$source/tests/support/web_test_server.py"
pids=()
trap 'kill -TERM "${pids[@]}" 2>/dev/null; wait "${pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# Usage: wait_for_port FILE PATTERN; sets port from the first match of PATTERN in FILE.
wait_for_port() {
  port=""
  for _ in $(seq 100); do
    port="$(sed -n "s/$2/\\1/p" "$1" 2>/dev/null | head -1)"
    [ -n "$port" ] && return 0
    kill -0 "${pids[-1]}" 2>/dev/null || break
    sleep 0.1
  done
  echo "a test server did not start:"
  cat "$1" 2>/dev/null
  return 1
}

# Usage: start_server NAME ARGS...; sets port to the port it listens on.
start_server() {
  local name="$1"
  shift
  python3 "$server" "$work/ports/$name" "$@" &
  pids+=($!)
  wait_for_port "$work/ports/$name" '^\([0-9][0-9]*\)$' || exit 1
}

start_server plain "$certificates"
TALVO_WEB_PORT="$port"
sh "$source/tests/support/make_test_certificates.sh" "$certificates" "http://127.0.0.1:$TALVO_WEB_PORT/ca.crl" || exit 1
start_server tls "$certificates" "$certificates/server.pem" "$certificates/server.key"
export TALVO_WEB_PORT TALVO_WEB_TLS_PORT="$port"
export TALVO_WEB_CA="$(windows_path "$certificates/ca.pem")"

if [ -n "$tlwebd_bin" ]; then
  [ -x "$tlwebd_bin/tlwebd" ] || { echo "no $tlwebd_bin/tlwebd: build the native preset first (./test does)"; exit 1; }
  [ -f "$sample/dvd/TALVODV" ] || { echo "no sample databases in $sample"; exit 1; }
  webd="$work/webd"
  mkdir -p "$webd"
  "$tlwebd_bin/tlwebd" --new-key "$webd/login.key" || exit 1
  # At most 14 characters: the library reads no more of [uInfo] pass.
  password="$(printf "e2e%05d" "$RANDOM")"
  printf '%s\n' "$password" | "$tlwebd_bin/tlwebd" --add-user "$webd/users" 1 3 || exit 1
  # Usage: write_config FILE PORT [CERT KEY]
  write_config() {
    {
      printf '[server]\nlisten = 127.0.0.1\nport = %s\nkey_file = %s\nusers = %s\ntables = %s\n' \
        "$2" "$webd/login.key" "$webd/users" "$source/data"
      printf 'requests_per_second = 1000\nrequest_burst = 1000\n'
      [ -n "${3:-}" ] && printf 'certificate = %s\nprivate_key = %s\n' "$3" "$4"
      printf '\n[database DVD]\nname = DVD sample\npath = %s\nmask_bit = 0\n' "$sample/dvd/TALVODV"
      printf '\n[database CR]\nname = Current sample\npath = %s\nmask_bit = 1\n' "$sample/current/TALVOCR"
    } > "$1"
  }
  write_config "$webd/plain.conf" 0
  "$tlwebd_bin/tlwebd" --config "$webd/plain.conf" 2> "$webd/plain.log" &
  pids+=($!)
  wait_for_port "$webd/plain.log" '.*listening on 127\.0\.0\.1:\([0-9]*\).*' || exit 1
  export TALVO_WEBD_PORT="$port" TALVO_WEBD_PASSWORD="$password" TALVO_WEBD_LOG="$(windows_path "$webd/plain.log")"
  export TALVO_SAMPLE_DVD="$(windows_path "$sample/dvd/TALVODV")" TALVO_SAMPLE_CR="$(windows_path "$sample/current/TALVOCR")"
  # The library reaches TLS only on port 443.
  if ! (exec 3<>/dev/tcp/127.0.0.1/443) 2>/dev/null; then
    write_config "$webd/tls.conf" 443 "$certificates/server.pem" "$certificates/server.key"
    "$tlwebd_bin/tlwebd" --config "$webd/tls.conf" 2> "$webd/tls.log" &
    pids+=($!)
    if wait_for_port "$webd/tls.log" '.*listening on 127\.0\.0\.1:\(443\).*'; then export TALVO_WEBD_TLS=1; fi
  fi
fi

# The tests run from a folder of their own (the library reads its settings beside itself, and
# the other Windows tests write theirs in the build's bin folder).
mkdir -p "$work/bin"
cp "$build/bin/win32_tests.exe" "$build/bin/talvo.dll" "$work/bin/"
for table in "$build"/bin/*.TXT "$build"/bin/*.txt; do [ -f "$table" ] && cp "$table" "$work/bin/"; done
export TALVO_WINEPREFIX="${TALVO_WINEPREFIX:-$build/wineprefix}"
cd "$work/bin" && "$source/cmake/wine-run.sh" "$work/bin/win32_tests.exe" "$@"
