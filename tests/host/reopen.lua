-- Third part: reopen the snapshot saved after the presets were loaded on
-- restored instances; Ardour's values still hold each whole preset. Saved
-- again for the plug-in's own states.
local dir = "@SESSION_DIR@"
local be = AudioEngine:set_backend("None (Dummy)", "", "")
be:set_device_name("Silence")
be:set_sample_rate(48000)
be:set_buffer_size(256)
local s = load_session(dir, "resaved")
assert(s, "cannot reopen the snapshot resaved")
local presets = {
  {name = "Hall", Decay = 3.6, Motion = 30, Width = 115},
  {name = "Long and Dark", Decay = 8, Motion = 20, Width = 120},
}
for _, preset in ipairs(presets) do
  local t = s:route_by_name(preset.name)
  assert(not t:isnil(), "track " .. preset.name .. " is missing")
  local p = t:nth_plugin(0)
  local plug = p:to_insert():plugin(0)
  for i = 0, plug:parameter_count() - 1 do
    local name = plug:parameter_label(i)
    if preset[name] then
      local v = ARDOUR.LuaAPI.get_processor_param(p, i, true)
      print(string.format("%s after the reopen: %s %g", preset.name, name, v))
      assert(math.abs(v - preset[name]) < 1e-4 * preset[name],
             string.format("%s after the reopen: Ardour holds %s %g, not %g", preset.name, name, v, preset[name]))
    end
  end
end
assert(s:save_state("reopened", false, false, false, false, false) == 0, "cannot save the reopened snapshot")
close_session()
print("RESULT OK")
