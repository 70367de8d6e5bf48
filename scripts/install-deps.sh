#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs, only those missing.
#   scripts/install-deps.sh build   what building the plug-in and its tools needs
#   scripts/install-deps.sh test    that, plus what the test suite needs
# Installing needs root: it runs apt-get directly as root, through sudo
# otherwise. When another apt (a background upgrade, say) holds apt's locks,
# it waits for them, up to lock_wait_seconds.
set -euo pipefail

build_packages=(
  build-essential cmake ninja-build pkg-config
  libcairo2-dev libfreetype-dev libpng-dev libx11-dev
  fonts-roboto-unhinted libsndfile1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
)
# locales: the sources from which the display test builds a German locale.
test_packages=(
  clang libclang-rt-14-dev
  xvfb xdotool imagemagick x11-utils
  ardour sox python3 zam-plugins
  juce-modules-source locales
)
lock_wait_seconds=600

packages=("${build_packages[@]}")
case "${1:-build}" in
  build) ;;
  test) packages+=("${test_packages[@]}") ;;
  *)
    echo "usage: scripts/install-deps.sh [build|test]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo > /dev/null; then
    {
      echo "install-deps: these Debian packages are missing: ${missing[*]}"
      echo "install-deps: installing them needs root, and sudo is not installed. Run as root:"
      echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}"
    } >&2
    exit 1
  fi
  as_root=(sudo)
fi

echo "Installing: ${missing[*]}"
echo "(apt waits up to ${lock_wait_seconds} s for its locks while another apt holds them)"

# apt-get waits for dpkg's locks itself (DPkg::Lock::Timeout), but apt-get
# update gives up at once on the package lists' lock: apt's refusal for a lock
# ("E: Could not get lock") is tried again until the same deadline.
apt_get() { # <apt-get arguments...>
  local deadline=$((SECONDS + lock_wait_seconds)) errors status
  errors=$(mktemp)
  while true; do
    status=0
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
      apt-get -o DPkg::Lock::Timeout="$lock_wait_seconds" "$@" 2> "$errors" || status=$?
    if [ "$status" -eq 0 ] || ! grep -q "^E: Could not get lock" "$errors" || [ "$SECONDS" -ge "$deadline" ]; then
      cat "$errors" >&2
      rm -f "$errors"
      return "$status"
    fi
    sleep 5
  done
}

apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
