# Local web services for the Windows tests, sourced by their scripts: the test server of
# tests/support/web_test_server.py and tlwebd serving the sample databases. Every process
# started is stopped by its pid (stop_web_services, which the caller's EXIT trap runs).
# Needs: source (the source tree), work (a folder of the caller's own).

web_pids=()
web_server="$source/tests/support/web_test_server.py"

stop_web_services() {
  [ "${#web_pids[@]}" -gt 0 ] || return 0
  kill -TERM "${web_pids[@]}" 2>/dev/null
  wait "${web_pids[@]}" 2>/dev/null
}

windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# Usage: wait_for_port FILE PATTERN; sets port from the first match of PATTERN in FILE while
# the last process started is alive.
wait_for_port() {
  port=""
  for _ in $(seq 100); do
    port="$(sed -n "s/$2/\\1/p" "$1" 2>/dev/null | head -1)"
    [ -n "$port" ] && return 0
    kill -0 "${web_pids[-1]}" 2>/dev/null || break
    sleep 0.1
  done
  echo "a test server did not start:"
  cat "$1" 2>/dev/null
  return 1
}

# Usage: start_test_server NAME ARGS...; sets port to the port it listens on.
start_test_server() {
  local name="$1"
  shift
  mkdir -p "$work/ports"
  python3 "$web_server" "$work/ports/$name" "$@" &
  web_pids+=($!)
  wait_for_port "$work/ports/$name" '^\([0-9][0-9]*\)$'
}

# Usage: prepare_tlwebd TLWEBD_BIN SAMPLE_DIR; a key and user 1 (mask 3) with a fresh password
# in webd_password, in $work/webd.
prepare_tlwebd() {
  tlwebd="$1/tlwebd" webd_sample="$2" webd="$work/webd"
  [ -x "$tlwebd" ] || { echo "no $tlwebd: build the native preset first (./test does)"; return 1; }
  [ -f "$webd_sample/dvd/TALVODV" ] || { echo "no sample databases in $webd_sample"; return 1; }
  mkdir -p "$webd"
  "$tlwebd" --new-key "$webd/login.key" || return 1
  # At most 14 characters: the library reads no more of [uInfo] pass.
  webd_password="$(printf 'e2e%05d' "$RANDOM")"
  printf '%s\n' "$webd_password" | "$tlwebd" --add-user "$webd/users" 1 3 >/dev/null || return 1
}

# Usage: start_tlwebd NAME PORT [CERT KEY]; serves the DVD and current-edition samples as
# "DVD sample" and "Current sample"; sets port, its log is $webd/NAME.log.
start_tlwebd() {
  {
    printf '[server]\nlisten = 127.0.0.1\nport = %s\nkey_file = %s\nusers = %s\ntables = %s\n' \
      "$2" "$webd/login.key" "$webd/users" "$source/data"
    printf 'requests_per_second = 1000\nrequest_burst = 1000\n'
    [ -n "${3:-}" ] && printf 'certificate = %s\nprivate_key = %s\n' "$3" "$4"
    printf '\n[database DVD]\nname = DVD sample\npath = %s\nmask_bit = 0\n' "$webd_sample/dvd/TALVODV"
    printf '\n[database CR]\nname = Current sample\npath = %s\nmask_bit = 1\n' "$webd_sample/current/TALVOCR"
  } > "$webd/$1.conf"
  "$tlwebd" --config "$webd/$1.conf" 2> "$webd/$1.log" &
  web_pids+=($!)
  wait_for_port "$webd/$1.log" '.*listening on 127\.0\.0\.1:\([0-9]*\).*'
}
