# Steps shared by the tests that drive Windows programs under Wine (sourced after
# scripts/common.sh, with $source set to the source folder): a private Wine prefix copied from a
# prepared template, a private Xvfb display, waiting for the prefix's wineserver and serving the
# screenshot requests of the driver program. Each test gets its own prefix (so its own
# wineserver) and its own display, so tests run side by side.

run="$source/cmake/wine-run.sh"

# Wine's drive Z: is the Unix root.
to_windows() { printf 'Z:%s' "${1//\//\\}"; }

wine_wait() { WINEPREFIX="$TALVO_WINEPREFIX" wineserver -w; }

# What a template is made from: the Wine build and the prefix set-up of wine-run.sh (code page,
# font substitutes). A template made from anything else is made again.
wine_template_stamp() {
  { wine --version 2>/dev/null; cat "$source/cmake/wine-run.sh" "$source/cmake/wine-fonts.reg"; } | md5sum | cut -d' ' -f1
}

# prepare_wine_template DIR: makes DIR a fresh, idle prefix (once; later calls find it ready).
# Made under a lock (DIR.copy-lock: wine-run.sh takes DIR.lock itself) so that tests starting
# together wait for one set-up, and no copy is taken while it is made.
prepare_wine_template() {
  local template="$1" stamp
  stamp="$(wine_template_stamp)"
  mkdir -p "$(dirname "$template")"
  (
    flock 9
    [ "$(cat "$template/.talvo-template" 2>/dev/null)" = "$stamp" ] && exit 0
    rm -rf "$template"
    TALVO_WINEPREFIX="$template" "$run" wineboot >/dev/null 2>&1
    WINEPREFIX="$template" wineserver -w
    [ -f "$template/.talvo-ready" ] || { echo "the Wine prefix $template could not be made" >&2; exit 1; }
    # The application's own settings start empty in every copy.
    rm -f "$template/drive_c/windows/talvo.ini"
    echo "$stamp" > "$template/.talvo-template"
  ) 9>"$template.copy-lock"
}

# wine_session_start TEMPLATE PREFIX: copies the template (made first if needed) to PREFIX,
# points wine-run.sh at it and starts a display of the test's own; wine_session_stop ends both
# and removes the copy (a prefix is some hundred megabytes).
wine_session_start() {
  local template="$1"
  TALVO_SESSION_PREFIX="$2"
  export TALVO_WINEPREFIX="$2"
  prepare_wine_template "$template" || return 1
  rm -rf "$TALVO_SESSION_PREFIX"
  (flock -s 9; cp -a "$template" "$TALVO_SESSION_PREFIX") 9>"$template.copy-lock" || return 1
  rm -f "$TALVO_SESSION_PREFIX/.talvo-template"
  start_xvfb private
}

wine_session_stop() {
  if [ -n "${TALVO_SESSION_PREFIX:-}" ]; then
    WINEPREFIX="$TALVO_SESSION_PREFIX" wineserver -k 2>/dev/null
    WINEPREFIX="$TALVO_SESSION_PREFIX" wineserver -w 2>/dev/null
    rm -rf "$TALVO_SESSION_PREFIX"
  fi
  stop_xvfb
}

# serve_screenshots LOG REQUESTS SHOTS PID SECONDS: until the driver writes its RESULT line to
# LOG (or SECONDS pass), answers each REQUESTS/request-NAME by saving the screen as SHOTS-NAME.png
# and touching REQUESTS/done-NAME; then gives the Wine process PID a moment to end and stops the
# prefix's programs.
serve_screenshots() {
  local log="$1" requests="$2" shots="$3" pid="$4" deadline=$((SECONDS + $5)) request name
  while [ $SECONDS -lt $deadline ]; do
    for request in "$requests"/request-*; do
      [ -e "$request" ] || continue
      name="${request##*/request-}"
      import -window root "$shots-$name.png" 2>/dev/null
      touch "$requests/done-$name"
      rm -f "$request"
    done
    grep -q '^RESULT ' "$log" 2>/dev/null && break
    sleep 0.2
  done
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
  WINEPREFIX="$TALVO_WINEPREFIX" wineserver -k 2>/dev/null
  wait "$pid" 2>/dev/null
}
