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

assert(s:save_state("resaved", false, false, false, false, false) == 0, "cannot save again")
close_session()
print("RESULT OK")
