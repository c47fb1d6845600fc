# Shared by scripts/demo and scripts/test: packages, build, and the X and sound servers.
# shellcheck shell=bash

KOVCALL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
KOVCALL_BUILD=${KOVCALL_BUILD:-$KOVCALL_ROOT/build}

# Debian packages the display, its tools and its tests need.
KOVCALL_PACKAGES=(
  cmake g++ pkg-config make dpkg-dev file
  qt6-base-dev libgl-dev qt6-charts-dev qt6-svg-dev libqt6opengl6-dev
  mdbtools mdbtools-dev libglib2.0-dev
  libsndfile1-dev libpulse-dev libsoxr-dev pulseaudio pulseaudio-utils
  libx11-dev libxext-dev libxss-dev libgif-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils x11-xserver-utils xdotool imagemagick
  fonts-nanum mingw-w64 espeak-ng libespeak-ng-dev sox hyperfine python3
  mpv openbox faketime
  clang libclang-rt-14-dev
  systemd desktop-file-utils lintian
)

kovcall_say() { printf '\033[1m%s\033[0m\n' "$*" >&2; }

# Installs what is missing, and only that.
kovcall_install_packages() {
  local missing=()
  local p
  for p in "${KOVCALL_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  kovcall_say "Installing ${#missing[@]} Debian packages: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

kovcall_build() {
  kovcall_say "Building in $KOVCALL_BUILD"
  # Installed below /usr, as the package is: the package's test builds it from this folder.
  cmake -S "$KOVCALL_ROOT" -B "$KOVCALL_BUILD" -DKOVCALL_WERROR=ON -DCMAKE_INSTALL_PREFIX=/usr \
    >/dev/null
  cmake --build "$KOVCALL_BUILD" -j"$(nproc)"
}

# Starts an X server of our own unless one is given; sets DISPLAY. The screen is 1024x768, or the
# size given as WIDTHxHEIGHT.
kovcall_start_xvfb() {
  local size=${1:-1024x768}
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    return 0
  fi
  local n
  for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then break; fi
  done
  Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp +extension SHAPE >/dev/null 2>&1 &
  KOVCALL_XVFB_PID=$!
  export DISPLAY=":$n"
  local i
  for i in $(seq 1 50); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
  kovcall_say "No X display was set: started Xvfb on $DISPLAY ($size)"
}

# The size of the X screen on DISPLAY as WIDTHxHEIGHT.
kovcall_screen_size() {
  xdpyinfo | awk '/dimensions:/ { print $2; exit }'
}

# Starts a private PulseAudio server with a null sink whose monitor can be recorded; sets
# PULSE_SERVER. Sound then plays nowhere audible but is real.
kovcall_start_pulse() {
  local dir
  dir=$(mktemp -d /tmp/kovcall-pulse.XXXXXX)
  KOVCALL_PULSE_DIR=$dir
  HOME="$dir" XDG_RUNTIME_DIR="$dir" XDG_CONFIG_HOME="$dir" pulseaudio -n --daemonize=no \
    --exit-idle-time=-1 --disable-shm=yes --use-pid-file=no \
    --load="module-native-protocol-unix socket=$dir/native auth-anonymous=1" \
    --load="module-null-sink sink_name=kovcall_null rate=44100" \
    --load="module-always-sink" >"$dir/log" 2>&1 &
  KOVCALL_PULSE_PID=$!
  export PULSE_SERVER="unix:$dir/native"
  local i
  for i in $(seq 1 50); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
  done
  pactl set-default-sink kovcall_null >/dev/null 2>&1 || true
}

kovcall_stop_servers() {
  [ -n "${KOVCALL_PULSE_PID:-}" ] && kill "$KOVCALL_PULSE_PID" 2>/dev/null || true
  [ -n "${KOVCALL_XVFB_PID:-}" ] && kill "$KOVCALL_XVFB_PID" 2>/dev/null || true
  [ -n "${KOVCALL_PULSE_DIR:-}" ] && rm -rf "$KOVCALL_PULSE_DIR" || true
}
