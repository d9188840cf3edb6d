#!/usr/bin/env bash
# Installs what Zorvane needs on Debian 12. Safe to run again.
#
#   bash tools/setup.sh play   the build tool chain and the game's run-time libraries
#   bash tools/setup.sh test   the same, and the tools the tests and benchmarks use
#
# Packages come from Debian with apt-get (as root, or through sudo); the online tests' local
# DynamoDB, dynalite, comes from the npm registry into tools/node. Both need the network.
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-test}

# To play: build, then run.
play_packages=(
  build-essential
  cmake
  ninja-build
  pkg-config
  libsdl2-dev
  libsdl2-ttf-dev
  fonts-dejavu-core
  libbox2d-dev
  libcairo2-dev
  libsqlite3-dev
  libjpeg62-turbo-dev
  libcurl4-openssl-dev
  libssl-dev
  nlohmann-json3-dev
  libtomlplusplus-dev
  xdg-utils
  libsecret-1-dev
)

# To test, besides: one package a line.
test_packages=(
  clang-format
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  libcpp-httplib-dev
  xvfb
  xdotool
  x11-utils
  evilwm
  imagemagick
  dbus
  gnome-keyring
  clang
  libclang-rt-14-dev
)

# dynalite, the in-memory DynamoDB that the online tests start on loopback. 3.2.2 asks for no
# particular Node (4.0 wants Node 20; Debian 12 has 18) and needs no native module.
dynalite=dynalite@3.2.2

case "$what" in
  play) packages=("${play_packages[@]}") ;;
  test) packages=("${play_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: bash tools/setup.sh [play|test]" >&2; exit 2 ;;
esac
# Node and npm: Debian's, unless some Node with npm is on the machine already.
if [ "$what" = test ] && ! command -v npm >/dev/null 2>&1; then
  packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    as_root=()
  elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
  else
    echo "setup: missing Debian packages; as root run: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  "${as_root[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
fi

if [ "$what" = test ]; then
  installed=tools/node/node_modules/dynalite/package.json
  if [ ! -f "$installed" ] || ! grep -q "\"version\": \"${dynalite#*@}\"" "$installed"; then
    # --omit=optional: dynalite's optional on-disk store is a native module; the tests keep
    # their tables in memory.
    npm install --no-audit --no-fund --omit=optional --prefix tools/node "$dynalite"
  fi
fi
