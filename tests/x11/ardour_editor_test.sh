#!/usr/bin/env bash
# Corvale Reverb's editor inside a real host's GUI: Debian's Ardour 7.3 under
# a private Xvfb opens a session whose plug-in window was left open; the
# plug-in's X11 window must appear inside Ardour's plug-in window and show
# the editor (not a uniform area), a factory preset chosen in Ardour's preset
# menu must reach Ardour's own reading of the values, and a drag of its corner
# grip must end with Ardour giving it 900 x 580 (125 %).
#   ardour_editor_test.sh "<build>/Corvale Reverb.vst3"
#   (EDITOR_SCREENSHOT=<file.png> also keeps a screenshot of the whole screen)
# Fails when Ardour is missing; skips (77) only when Xvfb is missing.
set -euo pipefail
bundle=$1
here=$(cd "$(dirname "$0")" && pwd)
scanner=/usr/lib/ardour7/ardour-vst3-scanner

for tool in "$scanner" "$(command -v ardour || true)" "$(command -v ardour7-lua || true)" \
            "$(command -v python3 || true)" "$(command -v xwininfo || true)" "$(command -v import || true)"; do
  if [ -z "$tool" ] || [ ! -x "$tool" ]; then
    echo "FAIL: Ardour 7, python3, xwininfo (x11-utils) or import (imagemagick) is missing;" \
         "scripts/install-deps.sh test installs them" >&2
    exit 1
  fi
done
command -v Xvfb > /dev/null || { echo "SKIP: Xvfb is not installed"; exit 77; }
[ -f "$bundle/Contents/x86_64-linux/Corvale Reverb.so" ] || { echo "FAIL: no bundle at $bundle" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=
ardour_pid=
cleanup() {
  if [ -n "$ardour_pid" ]; then
    kill "$ardour_pid" 2> /dev/null || true
    sleep 0.5
    kill -9 "$ardour_pid" 2> /dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2> /dev/null || true; fi
  wait 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Private folders: no user settings, stale cache or blacklist gets in.
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
mkdir -p "$HOME/.vst3" "$XDG_CONFIG_HOME/ardour7" "$XDG_CACHE_HOME"
# No AVX-512 mixing: Ardour 7.3's own routine overruns its buffers (see
# tests/host/ardour_session_test.sh).
export ARDOUR_FPU_FLAGS=95
cp -r "$bundle" "$HOME/.vst3/"
installed="$HOME/.vst3/Corvale Reverb.vst3"
# Ardour ignores a module newer than its cache entry: back-date the bundle.
find "$installed" -exec touch -h -d "@$(( $(date +%s) - 120 ))" {} +
scan=$(LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -f "$installed" 2>&1) || true
grep -q 'Found Plugin: Corvale Reverb' <<<"$scan" || { echo "$scan"; echo "FAIL: the scanner did not find the plug-in" >&2; exit 1; }

echo "== session with the plug-in"
sed "s|@SESSION_DIR@|$work/session|" "$here/ardour_session.lua" > "$work/session.lua"
(cd "$work" && ardour7-lua "$work/session.lua") > "$work/lua.log" 2>&1 || true
grep -q '^RESULT OK' "$work/lua.log" || { cat "$work/lua.log"; echo "FAIL: no session" >&2; exit 1; }
python3 "$here/ardour_show_editor.py" "$work/session/editor.ardour"

# No first-run wizard, no audio set-up dialog: the Dummy back end starts by itself.
touch "$XDG_CONFIG_HOME/ardour7/.a7"
cat > "$XDG_CONFIG_HOME/ardour7/config" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="try-autostart-engine" value="1"/>
    <Option name="hide-dummy-backend" value="0"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="" device="Silence" input-device="" output-device="" sample-rate="48000" buffer-size="256" n-periods="0" input-latency="0" output-latency="0" input-channels="0" output-channels="0" active="1" use-buffered-io="0" midi-option="" lm-input="" lm-output="" lm-timestamp="0"/>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
XML

echo "== Ardour under Xvfb"
# Xvfb picks a free display number and writes it to fd 3 once it is ready.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3> "$work/display" 2> /dev/null &
xvfb_pid=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n 1 "$work/display")
ardour -n -a "$work/session/editor.ardour" > "$work/ardour.log" 2>&1 &
ardour_pid=$!

# Ardour's plug-in window is titled "... [VST3]"; ours is the 720 x 464 window
# inside it, a child of Ardour's socket.
plugin_window=
editor_window=
for _ in $(seq 1 90); do
  sleep 0.5
  kill -0 "$ardour_pid" 2> /dev/null || { tail -30 "$work/ardour.log"; echo "FAIL: Ardour ended" >&2; exit 1; }
  plugin_window=$(xwininfo -root -tree 2> /dev/null | awk '/\[VST3\]/ {print $1; exit}')
  [ -n "$plugin_window" ] || continue
  # Ardour's socket has our size too; ours is the deepest such window.
  editor_window=$(xwininfo -id "$plugin_window" -tree 2> /dev/null | awk '/ 720x464\+/ {w = $1} END {print w}')
  [ -n "$editor_window" ] && break
done
[ -n "$plugin_window" ] || { xwininfo -root -tree | head -40; echo "FAIL: no [VST3] window from Ardour" >&2; exit 1; }
[ -n "$editor_window" ] || { xwininfo -id "$plugin_window" -tree; echo "FAIL: our editor window is not inside Ardour's plug-in window" >&2; exit 1; }
echo "Ardour's plug-in window $plugin_window holds our editor $editor_window"

# A few frames, then the window's pixels (it must be viewable and on screen).
colours=0
for _ in $(seq 1 20); do
  sleep 0.5
  xwininfo -id "$editor_window" 2> /dev/null | grep -q 'Map State: IsViewable' || continue
  import -window "$editor_window" "$work/editor.png" 2> /dev/null || continue
  colours=$(convert "$work/editor.png" -format %k info:)
  [ "$colours" -gt 50 ] && break
done
echo "the editor shows $colours colours"

# A factory preset chosen in Ardour's own preset menu (its plug-in window's
# toolbar, 250 px from the right edge; the factory presets are listed in
# alphabetical order, "Hall" third) while the editor is open. Ardour keeps its
# own copy of every value: it must read the preset's values back, and do so
# without deadlocking. Its reading is what it saves.
read -r px py pw < <(xwininfo -id "$plugin_window" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /^  Width/ {w=$NF} END {print x, y, w}')
xdotool mousemove $((px + pw - 250)) $((py + 17)) click 1
sleep 0.5
xdotool key Down Down Down Return
sleep 1
session_file=$work/session/editor.ardour
before=$(stat -c %Y.%s "$session_file")
main_window=$(xwininfo -root -tree | awk '/editor - Ardour"/ {print $1; exit}')
[ -n "$main_window" ] || { echo "FAIL: no Ardour main window" >&2; exit 1; }
xdotool windowfocus --sync "$main_window" key ctrl+s
for _ in $(seq 1 40); do
  sleep 0.25
  [ "$(stat -c %Y.%s "$session_file")" != "$before" ] && break
done
[ "$(stat -c %Y.%s "$session_file")" != "$before" ] || { echo "FAIL: Ardour did not save after the preset (deadlocked?)" >&2; exit 1; }
python3 "$here/ardour_preset_values.py" "$session_file" Hall "Pre-delay=30" "Size=150" "Decay=3.6" "High Decay=55"
# The corner grip under a real pointer: Ardour must follow the editor's
# request (resizeView) and give it 900 x 580 at 125 %.
read -r ex ey < <(xwininfo -id "$editor_window" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
xdotool mousemove $((ex + 710)) $((ey + 455)) mousedown 1
sleep 0.3
xdotool mousemove $((ex + 810)) $((ey + 555))
sleep 0.3
xdotool mouseup 1
size=
for _ in $(seq 1 20); do
  sleep 0.25
  size=$(xwininfo -id "$editor_window" | awk '/^  Width/ {w=$NF} /^  Height/ {h=$NF} END {print w "x" h}')
  [ "$size" = 900x580 ] && break
done
echo "after the corner drag the editor is $size"
[ "$size" = 900x580 ] || { echo "FAIL: the editor did not end at 900 x 580 inside Ardour" >&2; exit 1; }
plugin_size=$(xwininfo -id "$plugin_window" | awk '/^  Width/ {w=$NF} /^  Height/ {h=$NF} END {print w "x" h}')
echo "Ardour's plug-in window is $plugin_size"

# For a look by eye: EDITOR_SCREENSHOT=/some/file.png keeps the whole screen.
if [ -n "${EDITOR_SCREENSHOT:-}" ]; then import -window root "$EDITOR_SCREENSHOT"; fi
[ "$colours" -gt 50 ] || { echo "FAIL: the editor window is (nearly) uniform: nothing drawn" >&2; exit 1; }
echo "PASS"
