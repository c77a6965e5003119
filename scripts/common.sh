# Shared steps of ./test and ./run: package installation, build parallelism, Xvfb.

step() { printf '\n== %s\n' "$*"; }

build_jobs() { local n; n="$(nproc 2>/dev/null || echo 2)"; echo "$(( n > 8 ? 8 : n ))"; }

# How many Windows tests run side by side under Wine (each screen test has its own prefix,
# wineserver and display): at most 6, so a machine with other work keeps their timings.
wine_test_jobs() { local n; n="$(nproc 2>/dev/null || echo 2)"; echo "${TALVO_WINE_JOBS:-$(( n > 6 ? 6 : n ))}"; }

# Debian packages the build and the tests need; installed only when missing.
TALVO_PACKAGES=(cmake g++ make pkg-config libgtest-dev libbenchmark-dev libsodium-dev
  openssl
  g++-mingw-w64-i686 mingw-w64-i686-dev wine wine32 xvfb xauth x11-utils xdotool imagemagick
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-wine clang libclang-rt-14-dev locales python3
  libmecab-dev mecab-ipadic-utf8 libcurl4-openssl-dev libcpp-httplib-dev libssl-dev openssl
  cups printer-driver-cups-pdf poppler-utils libcups2:i386 nsis fp-utils
  yaz libmarc-record-perl libmarc-perl libxml2-utils)

install_packages() {
  local missing=()
  local pkg
  if ! dpkg --print-foreign-architectures 2>/dev/null | grep -qx i386; then
    as_root dpkg --add-architecture i386
    TALVO_APT_UPDATED=0
  fi
  for pkg in "${TALVO_PACKAGES[@]}"; do
    local query="$pkg"
    [ "$pkg" = wine32 ] && query="wine32:i386"
    if ! dpkg-query -W -f='${Status}' "$query" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    step "installing ${missing[*]}"
    as_root apt-get update -qq
    DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
  # Wine takes code page 932 from a Japanese locale; it must exist for Japanese arguments.
  if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
    step "generating the ja_JP.UTF-8 locale"
    as_root localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
  fi
}

# MeCab's source for the Windows builder, which links it statically: the upstream tarball of
# Debian's source package of the installed libmecab-dev, fetched by apt (which checks it
# against the archive's signed index) through a private list that names the system's own
# archives as deb-src, and unpacked into build/deps/mecab. The system's apt setup is untouched.
fetch_mecab_source() {
  local deps="$PWD/build/deps"
  [ -f "$deps/mecab/src/tagger.cpp" ] && return 0
  local version
  version="$(dpkg-query -W -f='${source:Version}' libmecab-dev 2>/dev/null)" || version=""
  if [ -z "$version" ]; then echo "fetch_mecab_source: libmecab-dev is not installed" >&2; return 1; fi
  step "fetching MeCab $version (Debian source) for the Windows builder"
  local apt="$deps/apt" file
  rm -rf "$apt" "$deps/mecab"
  mkdir -p "$apt/lists/partial" "$apt/sources.list.d" "$deps/mecab"
  : > "$apt/sources.list"
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] && sed -n 's/^deb \(.*\)/deb-src \1/p' "$file" >> "$apt/sources.list"
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && sed 's/^Types:.*/Types: deb-src/' "$file" > "$apt/sources.list.d/$(basename "$file")"
  done
  local options=(-o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt/sources.list.d"
                 -o Dir::State::Lists="$apt/lists" -o APT::Sandbox::User=root)
  apt-get "${options[@]}" -qq update
  (cd "$deps" && apt-get "${options[@]}" -qq source --download-only --tar-only "mecab=$version" >/dev/null)
  tar -xzf "$deps"/mecab_"${version%-*}".orig.tar.gz --strip-components=1 -C "$deps/mecab"
  [ -f "$deps/mecab/src/tagger.cpp" ]
}

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# start_xvfb [private]: makes DISPLAY a working display, starting Xvfb unless one is set and
# answers; "private" always starts one of the caller's own (a screen test takes screenshots of
# the whole screen, so tests that run side by side each need their own).
start_xvfb() {
  if [ "${1:-}" = private ] || [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    # Xvfb picks a free display itself and writes its number once it accepts connections, so
    # several test runs on one machine never share (or fight over) a screen.
    local number_file number=""
    number_file="$(mktemp)"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
    TALVO_XVFB_PID=$!
    for _ in $(seq 100); do
      number="$(tr -dc 0-9 < "$number_file")"
      [ -n "$number" ] && break
      sleep 0.1
    done
    rm -f "$number_file"
    if [ -z "$number" ]; then
      [ "${1:-}" = private ] && { echo "Xvfb did not start" >&2; return 1; }
      number=0
    fi
    export DISPLAY=":$number"
  fi
}

stop_xvfb() {
  if [ -n "${TALVO_XVFB_PID:-}" ]; then kill "$TALVO_XVFB_PID" 2>/dev/null || true; wait "$TALVO_XVFB_PID" 2>/dev/null || true; fi
}
