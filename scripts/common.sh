# Shared steps of ./test and ./run: package installation, build parallelism, Xvfb.

step() { printf '\n== %s\n' "$*"; }

build_jobs() { local n; n="$(nproc 2>/dev/null || echo 2)"; echo "$(( n > 8 ? 8 : n ))"; }

# Debian packages the build and the tests need; installed only when missing.
TALVO_PACKAGES=(cmake g++ make pkg-config libgtest-dev libbenchmark-dev libsodium-dev
  g++-mingw-w64-i686 mingw-w64-i686-dev wine wine32 xvfb xauth x11-utils xdotool imagemagick
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-wine clang libclang-rt-14-dev locales python3
  libmecab-dev mecab-ipadic-utf8
  cups printer-driver-cups-pdf poppler-utils libcups2:i386 nsis fp-utils
  yaz libmarc-record-perl libxml2-utils)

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

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

start_xvfb() {
  if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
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
    export DISPLAY=":${number:-0}"
  fi
}

stop_xvfb() {
  if [ -n "${TALVO_XVFB_PID:-}" ]; then kill "$TALVO_XVFB_PID" 2>/dev/null || true; wait "$TALVO_XVFB_PID" 2>/dev/null || true; fi
}
