-- Second half: reopen the saved session; the instances come back with their
-- state and keep processing; save again for the comparison.
local dir = "@SESSION_DIR@"
local be = AudioEngine:set_backend("None (Dummy)", "", "")
be:set_device_name("Sine Wave")
be:set_sample_rate(48000)
be:set_buffer_size(256)
local s = load_session(dir, "corvale")
assert(s, "cannot reopen the session")
local function instance(name)
  local t = s:route_by_name(name)
  assert(not t:isnil(), "track " .. name .. " is missing")
  local p = t:nth_plugin(0)
  assert(not p:isnil(), "the plug-in is missing on " .. name)
  assert(p:display_name() == "Corvale Reverb", "unexpected plug-in " .. p:display_name())
  return t, p
end
local st, ps = instance("Stereo")
local mo, pm = instance("Mono")
local plug = ps:to_insert():plugin(0)
local index = {}
for i = 0, plug:parameter_count() - 1 do index[plug:parameter_label(i)] = i end
local function value(p, name) return ARDOUR.LuaAPI.get_processor_param(p, index[name], true) end
print(string.format("reloaded: stereo Mix %g, mono Size %g Decay %g", value(ps, "Mix"), value(pm, "Size"), value(pm, "Decay")))
assert(math.abs(value(ps, "Mix") - 80) < 1e-3, "stereo Mix lost")
assert(math.abs(value(pm, "Size") - 150) < 1e-3, "mono Size (Hall) lost")
assert(math.abs(value(pm, "Decay") - 3.6) < 1e-3, "mono Decay (Hall) lost")

for _, t in ipairs({st, mo}) do
  t:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
end
ARDOUR.LuaAPI.usleep(300000)
st:peak_meter():reset_max()
ARDOUR.LuaAPI.usleep(300000)
local level = st:peak_meter():meter_level(0, ARDOUR.MeterType.MeterMaxPeak)
print(string.format("reloaded stereo output peak %.2f dBFS", level))
assert(level == level and level > -40 and level < 6, "no sensible output after reload")

-- A factory preset chosen on an instance that Ardour restored, with no window
-- open: Ardour 7.3 writes its own copy of a value back into the plug-in before
-- it reads it (here in the save), and that copy predates the preset. Ardour's
-- controls must hold the preset after the save (and after a reopen:
-- reopen.lua; Ardour 7.3 itself crashes when one script reopens a session
-- with several tracks after closing it).
local presets = {
  {name = "Hall", Decay = 3.6, Motion = 30, Width = 115},
  {name = "Long and Dark", Decay = 8, Motion = 20, Width = 120},
}
for _, preset in ipairs(presets) do
  local _, p = instance(preset.name)
  local pplug = p:to_insert():plugin(0)
  assert(pplug:load_preset(pplug:preset_by_label(preset.name)), "cannot load the preset " .. preset.name)
end
assert(s:save_state("resaved", false, false, false, false, false) == 0, "cannot save again")
for _, preset in ipairs(presets) do
  local _, p = instance(preset.name)
  for _, name in ipairs({"Decay", "Motion", "Width"}) do
    local v = value(p, name)
    print(string.format("%s after the save: %s %g", preset.name, name, v))
    assert(math.abs(v - preset[name]) < 1e-4 * preset[name],
           string.format("%s after the save: Ardour holds %s %g, not %g", preset.name, name, v, preset[name]))
  end
end
close_session()
print("RESULT OK")
