#!/usr/bin/env bash
# Sets up a Debian 12 machine for Tramel and builds it, then:
#   ./setup.sh run     starts the program (on its embedded database, created on first start)
#   ./setup.sh test    runs the whole test suite
#   ./setup.sh build   only installs and builds
#   ./setup.sh package builds the seat's Debian package (build/tramel_*_amd64.deb)
# Installs only Debian packages; run as root (or with sudo) when packages are missing.
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-ibase libgl-dev
  firebird3.0-server firebird3.0-utils firebird-dev
  libssl-dev libxml2-dev libxmlsec1-dev libzint-dev
  poppler-utils zbar-tools fonts-liberation2 qt6-translations-l10n
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

BUILD_DIR=${BUILD_DIR:-build}
BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"

case "${1:-build}" in
  run)
    exec "$BUILD_DIR/app/tramel"
    ;;
  test)
    export QT_QPA_PLATFORM=offscreen
    ctest --test-dir "$BUILD_DIR" --output-on-failure -j2 --timeout 600
    ;;
  package)
    (cd "$BUILD_DIR" && cpack -G DEB)
    ls "$BUILD_DIR"/tramel_*.deb
    ;;
  build)
    ;;
  *)
    echo "usage: $0 [run|test|build|package]" >&2
    exit 2
    ;;
esac
