-- First half of the Ardour test: a session with Corvale Reverb on a stereo
-- and on a mono track; audio through it, automation, a factory preset; saved.
-- @SESSION_DIR@ is replaced by the driving script.
local dir = "@SESSION_DIR@"
local be = AudioEngine:set_backend("None (Dummy)", "", "")
assert(be, "no Dummy backend")
be:set_device_name("Sine Wave") -- every track input carries a sine at -18 dBFS
be:set_sample_rate(48000)
be:set_buffer_size(256)
local s = create_session(dir, "corvale", 48000)
assert(s, "cannot create the session")

local function add_track(name, inputs)
  local t = s:new_audio_track(inputs, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order,
                              ARDOUR.TrackMode.Normal, true):front()
  local p = ARDOUR.LuaAPI.new_plugin(s, "Corvale Reverb", ARDOUR.PluginType.VST3, "")
  assert(not p:isnil(), "Corvale Reverb is not in Ardour's plug-in list")
  assert(t:add_processor_by_index(p, 0, nil, true) == 0, "cannot insert Corvale Reverb")
  local insert = p:to_insert()
  print(string.format("%s track: plug-in in=%d out=%d", name,
        insert:input_streams():n_audio(), insert:output_streams():n_audio()))
  return t, p
end

local st, ps = add_track("Stereo", 2)
local mo, pm = add_track("Mono", 1)
assert(ps:to_insert():input_streams():n_audio() == 2, "stereo track: two inputs expected")
assert(pm:to_insert():input_streams():n_audio() == 1, "mono track: one input expected")

-- Ardour's parameter index is its own (only automatable parameters count).
local plug = ps:to_insert():plugin(0)
local index = {}
for i = 0, plug:parameter_count() - 1 do
  local _, pd = plug:get_parameter_descriptor(i, ARDOUR.ParameterDescriptor())
  local d = pd[2]
  print(string.format("param %d %-10s %g..%g default %g", i, plug:parameter_label(i), d.lower, d.upper, d.normal))
  index[plug:parameter_label(i)] = i
end
for _, name in ipairs({"Pre-delay", "Size", "Decay", "Low Decay", "High Decay", "Motion", "Width", "Mix"}) do
  assert(index[name], "parameter " .. name .. " is not exposed")
end
print("unique id " .. plug:unique_id() .. " by " .. plug:get_info().creator)

-- Audio: the generator's sine through the plug-in, heard at the track's meter.
for _, t in ipairs({st, mo}) do
  t:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
end
ARDOUR.LuaAPI.usleep(300000)
st:peak_meter():reset_max()
mo:peak_meter():reset_max()
ARDOUR.LuaAPI.usleep(300000)
for _, t in ipairs({st, mo}) do
  local level = t:peak_meter():meter_level(0, ARDOUR.MeterType.MeterMaxPeak)
  print(string.format("%s output peak %.2f dBFS", t:name(), level))
  assert(level == level and level > -40 and level < 6, "no sensible output from the plug-in")
end

-- Automation on the stereo instance: Mix held at 80 % while the transport rolls.
local mix = index["Mix"]
local _, cl = ARDOUR.LuaAPI.plugin_automation(ps, mix)
cl:add(Temporal.timepos_t(0), 80, false, true)
cl:add(Temporal.timepos_t(48000 * 10), 80, false, true)
ps:to_insert():to_automatable():automation_control(
  Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, mix), false):set_automation_state(ARDOUR.AutoState.Play)
s:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(600000)
assert(s:transport_rolling(), "the transport does not roll")
s:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(200000)
print(string.format("stereo Mix after automation: %g", ARDOUR.LuaAPI.get_processor_param(ps, mix, true)))

-- A factory preset on the mono instance, read through the program list.
local mplug = pm:to_insert():plugin(0)
local preset = mplug:preset_by_label("Hall")
assert(preset, "factory preset Hall is not offered")
assert(mplug:load_preset(preset), "cannot load the preset")
ARDOUR.LuaAPI.usleep(200000)
print(string.format("mono Size after preset: %g", ARDOUR.LuaAPI.get_processor_param(pm, index["Size"], true)))

-- Two more instances at the defaults with Motion at 0, for the presets that
-- the second half loads on them once Ardour has restored them.
for _, name in ipairs({"Hall", "Long and Dark"}) do
  local _, p = add_track(name, 2)
  ARDOUR.LuaAPI.set_processor_param(p, index["Motion"], 0)
end
ARDOUR.LuaAPI.usleep(100000)

assert(s:save_state("", false, false, false, false, false) == 0, "cannot save the session")
-- Ardour keeps its own copy of every value. Headless, it offers the plug-in no
-- run loop, so the plug-in tells it of the preset's values at the next call
-- Ardour makes on its main thread: the save above at the latest.
local decay = ARDOUR.LuaAPI.get_processor_param(pm, index["Decay"], true)
print(string.format("mono Decay after preset and save: %g", decay))
assert(math.abs(decay - 3.6) < 1e-5, "Ardour still holds Decay " .. decay .. " after the preset Hall")
close_session()
print("RESULT OK")
