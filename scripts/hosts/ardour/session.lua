-- ardour7-lua session.lua SESSION-DIR SNAPSHOT PLUGIN CHANNELS [INDEX=VALUE ...]
-- Adds a track named "EQ" with the plug-in (its values set) to an empty session.
-- KIV_PLUGIN_TYPE=LV2: PLUGIN is an LV2 URI and the values are in the ports' units.
local dir, snapshot, plugin_name, channels = arg[1], arg[2], arg[3], tonumber(arg[4])

AudioEngine:set_backend("None (Dummy)", "", "")
AudioEngine:set_sample_rate(48000)
assert(AudioEngine:start(false) == 0, "the dummy engine did not start")
local s = load_session(dir, snapshot)
assert(s, "the session did not load")

local track = s:new_audio_track(channels, 2, nil, 1, "EQ", -1, ARDOUR.TrackMode.Normal, true):front()
local plugin_type = os.getenv("KIV_PLUGIN_TYPE") == "LV2" and ARDOUR.PluginType.LV2 or ARDOUR.PluginType.LXVST
local fx = ARDOUR.LuaAPI.new_plugin(s, plugin_name, plugin_type, "")
assert(not fx:isnil(), "Ardour does not know the plug-in " .. plugin_name)
assert(track:add_processor_by_index(fx, 0, nil, true) == 0, "the plug-in was not inserted")
for i = 5, #arg do
  local index, value = arg[i]:match("^(%d+)=(-?[%d.e-]+)$")
  assert(index and ARDOUR.LuaAPI.set_processor_param(fx, tonumber(index), tonumber(value)), "setting " .. arg[i])
end
s:save_state("", false, false, false, false, false)
print("session ready")
close_session()
