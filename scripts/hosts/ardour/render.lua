-- ardour7-lua render.lua SESSION-DIR SNAPSHOT PLUGIN CHANNELS SECONDS OUT-FOLDER PRESET-ID [INDEX=VALUE ...]
-- Adds to an empty session a bus that makes noise (Ardour's own generator) and a
-- bus with the plug-in fed from it; the master bus gets both, the noise on the
-- first CHANNELS inputs and the plug-in's output on the others, so one export
-- holds the input and the output of the same run.
local dir, snapshot, plugin_name = arg[1], arg[2], arg[3]
local channels, seconds, out_folder, preset = tonumber(arg[4]), tonumber(arg[5]), arg[6], arg[7]

AudioEngine:set_backend("None (Dummy)", "", "")
AudioEngine:set_sample_rate(48000)
assert(AudioEngine:start(false) == 0, "the dummy engine did not start")
local s = load_session(dir, snapshot)
assert(s, "the session did not load")

-- No panner anywhere: a stereo bus's mixes the two channels a little, the
-- master's spreads its four inputs over its outputs.
local function bus(name)
  local route = s:new_audio_route(channels, channels, nil, 1, name, ARDOUR.PresentationInfo.Flag.AudioBus, -1):front()
  route:panner_shell():set_bypassed(true)
  return route
end
local source, eq = bus("noise"), bus("eq")

local noise = ARDOUR.LuaAPI.new_luaproc(s, "ACE Noise")
assert(not noise:isnil(), "no ACE Noise generator")
source:add_processor_by_index(noise, 0, nil, true)
ARDOUR.LuaAPI.set_processor_param(noise, 0, -12)

-- KIV_PLUGIN_TYPE=LV2: PLUGIN is an LV2 URI and the values are in the ports' units.
local plugin_type = os.getenv("KIV_PLUGIN_TYPE") == "LV2" and ARDOUR.PluginType.LV2 or ARDOUR.PluginType.LXVST
local fx = ARDOUR.LuaAPI.new_plugin(s, plugin_name, plugin_type, "")
assert(not fx:isnil(), "Ardour does not know the plug-in " .. plugin_name)
eq:add_processor_by_index(fx, 0, nil, true)
for i = 8, #arg do
  local index, value = arg[i]:match("^(%d+)=(-?[%d.e-]+)$")
  assert(index and ARDOUR.LuaAPI.set_processor_param(fx, tonumber(index), tonumber(value)), "setting " .. arg[i])
end

local master = s:master_out()
master:panner_shell():set_bypassed(true)
for _, route in ipairs({source, eq}) do
  route:input():disconnect_all(nil)
  route:output():disconnect_all(nil)
end
for c = 0, channels - 1 do
  local out = source:output():nth(c)
  out:connect(master:input():nth(c):name())
  out:connect(eq:input():nth(c):name())
  eq:output():nth(c):connect(master:input():nth(channels + c):name())
end
s:save_state("", false, false, false, false, false)

local export = s:simple_export()
export:set_folder(out_folder)
export:set_name("render")
export:set_range(0, math.floor(seconds * 48000))
assert(export:set_preset(preset), "no export preset " .. preset)
assert(export:run_export(), "the export failed")
print("exported " .. seconds .. " s")
-- Ardour 7.3 frees an export's channels twice when its export object goes
-- (with the session or by itself), so the tool ends here.
os.exit(0)
