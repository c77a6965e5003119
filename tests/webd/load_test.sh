#!/bin/bash
# Load test of tlwebd on loopback, bounded to a few seconds: 1,000 concurrent clients (three
# rounds) beside garbage, oversized, slow and disconnecting clients, the server's memory between
# rounds, the answers afterwards, wrong passwords; then a graceful stop on SIGTERM and a second
# process with the same key that accepts the first one's login. The log keeps no secret and no
# sanitizer report (./test runs it also with the ThreadSanitizer build).
# Usage: load_test.sh <bin folder> <sample folder> <data folder> <work folder>
set -u
bin="$1" sample="$2" data="$3" work="$4"
if [ ! -f "$sample/dvd/TALVODV" ]; then echo "no sample databases in $sample"; exit 77; fi
ulimit -n 8192 2>/dev/null || true
rm -rf "$work"
mkdir -p "$work"
status=0
fail() { echo "FAILED: $*"; status=1; }

"$bin/tlwebd" --new-key "$work/login.key" || exit 1
printf 'load test password\n' > "$work/password"
"$bin/tlwebd" --add-user "$work/users" 21 3 < "$work/password" || exit 1
cat > "$work/webd.conf" <<CONF
[server]
listen = 127.0.0.1
port = 0
threads = 16
queue = 1024
max_body = 16384
read_timeout = 2
write_timeout = 5
requests_per_second = 1000000
request_burst = 1000000
login_failures = 3
key_file = login.key
users = users
tables = $data

[database DVD]
name = DVD
path = $sample/dvd/TALVODV
mask_bit = 0
CONF

# Starts tlwebd with log file $1; sets pid and port.
start() {
  "$bin/tlwebd" --config "$work/webd.conf" 2>"$1" &
  pid=$!
  port=""
  for _ in $(seq 300); do
    port="$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$1")"
    [ -n "$port" ] && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "tlwebd did not start:"; cat "$1"; exit 1
}

# Stops tlwebd by its pid with SIGTERM; it must finish and exit with 0.
stop() {
  kill -TERM "$pid"
  wait "$pid"
  local rc=$?
  [ "$rc" -eq 0 ] || fail "tlwebd exited with $rc after SIGTERM"
  grep -q ' stopped$' "$1" || fail "tlwebd did not log its stop"
}

start "$work/first.log"
"$bin/tlwebd_load" test --port "$port" --user 21 --password-file "$work/password" --agent-file "$work/agent" \
    --clients 1000 --server-pid "$pid" || fail "load run"
kill -0 "$pid" 2>/dev/null || fail "tlwebd died under load"
stop "$work/first.log"

start "$work/second.log"
"$bin/tlwebd_load" check --port "$port" --agent-file "$work/agent" || fail "restarted replica refused the login"
stop "$work/second.log"

# No password, login identifier or key in the logs.
for secret in "$(cat "$work/password")" "$(sed 's/.*,//' "$work/agent" 2>/dev/null)" "$(cat "$work/login.key")"; do
  [ -n "$secret" ] || continue
  if grep -qF -- "$secret" "$work/first.log" "$work/second.log"; then fail "a secret reached the log"; fi
done
# A sanitizer build reports races and memory errors in the log.
if grep -qE 'ThreadSanitizer|AddressSanitizer|LeakSanitizer|runtime error' "$work/first.log" "$work/second.log"; then
  fail "a sanitizer report in the log:"
  grep -m 5 -E 'ThreadSanitizer|AddressSanitizer|LeakSanitizer|runtime error' "$work/first.log" "$work/second.log"
fi
echo "log lines: $(wc -l < "$work/first.log") (first process), $(wc -l < "$work/second.log") (second)"
exit "$status"
