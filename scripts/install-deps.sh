#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs, only those missing.
#   scripts/install-deps.sh build   what building the plug-in and its tools needs
#   scripts/install-deps.sh test    that, plus what the test suite needs
set -euo pipefail

build_packages=(
  build-essential cmake ninja-build pkg-config
  libcairo2-dev libfreetype-dev libpng-dev libx11-dev
  fonts-roboto-unhinted libsndfile1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
)
test_packages=(
  clang libclang-rt-14-dev
  xvfb xdotool imagemagick x11-utils
  ardour sox python3 zam-plugins
  juce-modules-source
)

packages=("${build_packages[@]}")
if [ "${1:-build}" = "test" ]; then
  packages+=("${test_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
