#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
# Sourced by scripts/run and scripts/test.
set -euo pipefail

KORVO_PACKAGES=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
  libasound2-dev alsa-utils
  # the sheet's checksum (libcrypto) and korvo-cli's JSON documents
  nlohmann-json3-dev
  # network serial ports (gensio, OpenSSL), and the tests' own ser2net and throw-away CA
  libgensio-dev libssl-dev ser2net openssl
  multimon-ng sox
  # the desktop program (Qt 6 Widgets), and an X server without a screen for its screenshots
  qt6-base-dev fonts-dejavu-core
  xvfb xauth
  # what a screen reader hears: an AT-SPI bus of its own (dbus-run-session, the bus
  # launcher and registry) and the tree read from Python; Qt's xcb platform (qt6-qpa-plugins)
  # carries the AT-SPI bridge
  dbus at-spi2-core python3-pyatspi qt6-qpa-plugins
  # the Debian package: its dependency list (dpkg-shlibdeps, file) and its check (dpkg -x)
  dpkg-dev file
  # the sheet's tests read the PDF and the HTML back
  poppler-utils libxml2-utils
  # the desktop entry's and the AppStream metainfo's validators (the package check)
  desktop-file-utils appstream
)

korvo_missing_packages() {
  local missing=()
  for p in "${KORVO_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  echo "${missing[@]:-}"
}

korvo_install_packages() {
  local missing
  missing=$(korvo_missing_packages)
  [ -z "$missing" ] && return 0
  echo "Installing: $missing"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then sudo=(sudo); else
      echo "These packages are missing and I am not root and have no sudo: $missing" >&2
      return 1
    fi
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  # shellcheck disable=SC2086
  "${sudo[@]}" apt-get install -y -q --no-install-recommends $missing
}

korvo_build() {
  local root build
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  build="${KORVO_BUILD_DIR:-$root/build}"
  cmake -S "$root" -B "$build" -G Ninja "$@"
  cmake --build "$build" -j "$(nproc)"
}
