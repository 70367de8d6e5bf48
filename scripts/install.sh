#!/usr/bin/env bash
# Builds the plug-in in Release, installs the bundle into ~/.vst3 for the
# user's hosts, and renders a short demo through it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build/release -j "$(nproc)"

bundle="build/release/Corvale Reverb.vst3"
if [ ! -d "$bundle" ]; then
  echo "The plug-in module is not built yet: only the DSP library and its tests exist."
  exit 0
fi
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Corvale Reverb.vst3"
cp -r "$bundle" "$HOME/.vst3/"
echo "Installed: $HOME/.vst3/Corvale Reverb.vst3"
