#!/usr/bin/env bash
# Corvale Reverb in a real host: Debian's Ardour 7.3, headless. Scans the
# bundle, builds a session with the plug-in on a stereo and a mono track,
# processes audio, follows automation, loads a factory preset, saves, decodes
# the saved state, reopens the session and checks the state survived; then
# loads presets on restored instances, saves, reopens, and checks Ardour's
# values and the saved states hold the whole preset.
#   ardour_session_test.sh "<build>/Corvale Reverb.vst3"
set -euo pipefail
bundle=$1
here=$(cd "$(dirname "$0")" && pwd)
scanner=/usr/lib/ardour7/ardour-vst3-scanner

for tool in "$scanner" "$(command -v ardour7-lua || true)" "$(command -v python3 || true)"; do
  if [ -z "$tool" ] || [ ! -x "$tool" ]; then
    echo "FAIL: Ardour 7 (ardour-vst3-scanner, ardour7-lua) or python3 is missing;" \
         "scripts/install-deps.sh test installs them" >&2
    exit 1
  fi
done
[ -f "$bundle/Contents/x86_64-linux/Corvale Reverb.so" ] || { echo "FAIL: no bundle at $bundle" >&2; exit 1; }

# Private folders: no user settings, stale cache or blacklist gets in.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
mkdir -p "$HOME/.vst3" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
# Debian's Ardour 7.3 mixes with an AVX-512 routine that writes past the end
# of its export buffer for some alignments and crashed about one render in
# 120, whatever the plug-in: keep it to FTZ, DAZ, SSE, SSE2, AVX and FMA.
export ARDOUR_FPU_FLAGS=95
cp -r "$bundle" "$HOME/.vst3/"
installed="$HOME/.vst3/Corvale Reverb.vst3"
# Ardour ignores a module newer than its cache entry, and both would carry
# the same second: back-date the bundle before scanning.
find "$installed" -exec touch -h -d "@$(( $(date +%s) - 120 ))" {} +

echo "== scan"
scan=$(LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -v -f "$installed" 2>&1) || true
echo "$scan" | grep -v '^convolution'
if grep -qE 'Error: signal|Cannot load VST3 module|Failed to get VST3 plug-in factory|\[ERROR\]|not a valid bundle' <<<"$scan"; then
  echo "FAIL: the scan reported an error" >&2; exit 1
fi
grep -q '^\[Info\]: Found Plugin: Corvale Reverb' <<<"$scan" || { echo "FAIL: the scanner did not find the plug-in" >&2; exit 1; }
grep -q 'uid="F2AEE70D00DE4F4E54726E6B43765262" name="Corvale Reverb" vendor="Tarnwick Audio" category="Fx|Reverb" version="4.0.0"' <<<"$scan" \
  || { echo "FAIL: wrong class information in the scan" >&2; exit 1; }
grep -q 'n_inputs="2" n_outputs="2" n_aux_inputs="0" n_aux_outputs="0" n_midi_inputs="0" n_midi_outputs="0"' <<<"$scan" \
  || { echo "FAIL: wrong bus counts in the scan" >&2; exit 1; }

run_lua() { # <script> <log>
  sed "s|@SESSION_DIR@|$work/session|" "$here/$1" > "$work/$1"
  (cd "$work" && ardour7-lua "$work/$1") > "$work/$2" 2>&1 || true
  grep -vE '^convolution|^lua/audioengine queue' "$work/$2"
  grep -q '^RESULT OK' "$work/$2" || { echo "FAIL: $1 did not finish" >&2; exit 1; }
}

echo "== session: insert, process, automate, preset, save"
run_lua session.lua session.log
python3 "$here/decode_state.py" "$work/session/corvale.ardour"

echo "== reopen the session; presets on restored instances, save"
run_lua reload.lua reload.log
python3 "$here/decode_state.py" "$work/session/resaved.ardour" "$work/session/corvale.ardour"

echo "== reopen after the presets"
run_lua reopen.lua reopen.log
python3 "$here/decode_state.py" "$work/session/reopened.ardour" "$work/session/corvale.ardour"
echo "PASS"
