#!/usr/bin/env bash
# Builds the plug-in in Release, installs the bundle into ~/.vst3 for the
# user's hosts, and renders a short demo through it with the offline host.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
# Only what is installed and the demo's host: the tests are built by scripts/run-tests.sh.
cmake --build build/release -j "$(nproc)" --target corvale_vst3 corvale-offline-host

bundle="build/release/Corvale Reverb.vst3"
if [ ! -f "$bundle/Contents/x86_64-linux/Corvale Reverb.so" ]; then
  echo "The plug-in module was not built." >&2
  exit 1
fi
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Corvale Reverb.vst3"
cp -r "$bundle" "$HOME/.vst3/"
echo "Installed: $HOME/.vst3/Corvale Reverb.vst3"

# The demo goes through the installed copy, loaded exactly as a host loads it.
demo="$PWD/build/release/demo"
mkdir -p "$demo"
host=build/release/tools/offline-host/corvale-offline-host
"$host" --make-demo-input "$demo/dry.wav"
"$host" --bundle "$HOME/.vst3/Corvale Reverb.vst3" --in "$demo/dry.wav" --out "$demo/hall.wav" \
  --preset Hall --block 512
echo "Demo: $demo/dry.wav (dry) and $demo/hall.wav (through the \"Hall\" preset)"
