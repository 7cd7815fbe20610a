-- Headless Ardour session that exports a test signal through one plug-in.
--
--   ardour7-lua export.lua SESSION_DIR OUTPUT_NAME [PLUGIN [active|inactive [SETTLE_MS [SETTINGS]]]]
--
-- PLUGIN is "none", "lv2:URI" or "vst3:NAME". SETTINGS ("Mix=100|Spring=Spring C")
-- sets the plug-in's controls found by label as a user does in Ardour's
-- generic controls: a number as it stands, a label of a choice through the
-- value Ardour's scale points give it. The track holds a small Lua
-- generator (a tone burst fixed to the timeline, so every run and every
-- host gets the same input) followed by the plug-in; the session exports
-- 0 to 3 s of the master bus as 32-bit float WAV into SESSION_DIR/export.
-- Lines starting with "CHECK " are read by run-export.sh.

local sessionDir = arg[1]
local outputName = arg[2]
local pluginSpec = arg[3] or "none"
local activation = arg[4] or "active"
local settleMs = tonumber (arg[5] or "0")
local settings = arg[6] or ""
local rate = 48000

assert (sessionDir and outputName, "usage: export.lua SESSION_DIR OUTPUT_NAME [PLUGIN [active|inactive]]")

-- Unbuffered, so that a run that dies still shows how far it came.
local function say (message)
	io.stderr:write ("CHECK " .. message .. "\n")
	io.stderr:flush ()
end

local function fail (message)
	say ("error " .. message)
	os.exit (2)
end

assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no dummy backend")

if not create_session (sessionDir, "check", rate) then
	fail ("cannot create session in " .. sessionDir)
end

local tracks = Session:new_audio_track (2, 2, nil, 1, "Signal", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local track = tracks:front ()

-- Input from the timeline, not from a free-running source, so that the
-- export is the same whatever the engine did before it started. Left and
-- right differ, so that swapped or dropped channels show.
local generator = ARDOUR.LuaAPI.new_luaproc (Session, "ZE-RVB check burst")

if generator:isnil () then fail ("cannot make the generator") end
track:add_processor_by_index (generator, 0, nil, true)

if pluginSpec ~= "none" then
	local kind, name = pluginSpec:match ("^(%w+):(.+)$")
	local types = { lv2 = ARDOUR.PluginType.LV2, vst3 = ARDOUR.PluginType.VST3 }
	if not types[kind] then fail ("unknown plug-in kind in " .. pluginSpec) end

	local plugin = ARDOUR.LuaAPI.new_plugin (Session, name, types[kind], "")
	if plugin:isnil () then fail ("plug-in not found: " .. pluginSpec) end

	track:add_processor_by_index (plugin, 1, nil, true)

	local insert = plugin:to_insert ()
	local instance = insert:plugin (0)
	for setting in settings:gmatch ("[^|]+") do
		local label, text = setting:match ("^(.-)=(.+)$")
		if not label then fail ("setting without a value: " .. setting) end
		local control = 0
		local found = false
		for j = 0, instance:parameter_count () - 1 do
			if instance:parameter_is_control (j) and instance:parameter_is_input (j) then
				if instance:parameter_label (j) == label then
					local _, described = instance:get_parameter_descriptor (j, ARDOUR.ParameterDescriptor ())
					local value = tonumber (text)
					if not value then
						for pointLabel, pointValue in pairs (ARDOUR.LuaAPI.desc_scale_points (described[2])) do
							if pointLabel == text then value = pointValue end
						end
					end
					if not value then fail ("no value " .. text .. " for " .. label) end
					if not ARDOUR.LuaAPI.set_plugin_insert_param (insert, control, value) then
						fail ("cannot set " .. label)
					end
					say ("set " .. label .. " = " .. text .. " (" .. value .. ")")
					found = true
				end
				control = control + 1
			end
		end
		if not found then fail ("no control labelled " .. label) end
	end

	if activation == "inactive" then
		plugin:deactivate ()
	else
		plugin:activate ()
	end

	say ("plugin " .. plugin:display_name () .. " active=" .. tostring (plugin:active ()))
end

say ("engine rate=" .. Session:nominal_sample_rate () .. " block=" .. Session:get_block_size ())

local export = Session:simple_export ()
export:set_folder (sessionDir .. "/export")
export:set_name (outputName)
export:set_range (0, 3 * rate)
-- The runner's float WAV preset, so the file holds exactly what the master bus had.
export:set_preset ("0e6b7d38-5a8e-4c21-8f3e-7d4f2b1a6c90")

if not export:check_outputs () then fail ("no master outputs to export") end

local exported = export:run_export ()
say ("exported " .. tostring (exported))

-- SETTLE_MS > 0 waits (with the engine running) before the export object
-- is freed: the abort below depends on it.
if settleMs > 0 then
	ARDOUR.LuaAPI.usleep (settleMs * 1000)
	say ("settled " .. settleMs .. " ms")
end

-- Freeing the export object is what the reported abort happens in; do it
-- here, before the session goes, and say so, so the runner can tell where
-- a run died.
export = nil
collectgarbage ()
collectgarbage ()
say ("export freed")

-- Lua must not hold the track or its processors past close_session ():
-- the garbage collector would free them after the session and engine are
-- gone, which Ardour does not survive cleanly (reads of freed memory in
-- IO::~IO under valgrind).
track, tracks, generator = nil, nil, nil
collectgarbage ()
collectgarbage ()

Session:save_state ("", false, false, false, false, false)
close_session ()
say ("closed")
