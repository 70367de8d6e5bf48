-- A session with Corvale Reverb on one stereo track, saved, for the editor
-- test in Ardour's GUI. @SESSION_DIR@ is replaced by the driving script.
local be = AudioEngine:set_backend("None (Dummy)", "", "")
assert(be, "no Dummy backend")
be:set_device_name("Silence")
be:set_sample_rate(48000)
be:set_buffer_size(256)
local s = create_session("@SESSION_DIR@", "editor", 48000)
assert(s, "cannot create the session")
local t = s:new_audio_track(2, 2, nil, 1, "FX", ARDOUR.PresentationInfo.max_order,
                            ARDOUR.TrackMode.Normal, true):front()
local p = ARDOUR.LuaAPI.new_plugin(s, "Corvale Reverb", ARDOUR.PluginType.VST3, "")
assert(not p:isnil(), "Corvale Reverb is not in Ardour's plug-in list")
assert(t:add_processor_by_index(p, 0, nil, true) == 0, "cannot insert Corvale Reverb")
s:save_state("", false, false, false, false, false)
close_session()
print("RESULT OK")
