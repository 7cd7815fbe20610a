-- Test input for export.lua: a 0.3 s tone burst at 0.1 s, placed by the
-- transport position, so the input is the same whatever the engine ran
-- before the export. Installed by run-export.sh into the private Ardour
-- configuration's scripts folder, where Ardour finds DSP scripts by name.
ardour { ["type"] = "dsp", name = "ZE-RVB check burst", category = "Utility", license = "MIT",
         description = [[0.3 s tone burst at 0.1 s on the timeline]] }

function dsp_ioconfig () return { { audio_in = 2, audio_out = 2 } } end

local sr = 48000
function dsp_init (rate) sr = rate end

-- Writes straight into the output buffers: no Lua tables per cycle, so the
-- script puts no load on the real-time memory pool of Ardour's Lua.
function dsp_run (ins, outs, n_samples)
	local l, r = outs[1]:array (), outs[2]:array ()
	local start = Session:transport_rolling () and Session:transport_sample () or -1000000000
	local first, length = math.floor (0.1 * sr), math.floor (0.3 * sr)
	for i = 1, n_samples do
		local k = start + i - 1 - first
		if k >= 0 and k < length then
			local t = k / sr
			local w = 0.5 - 0.5 * math.cos (2 * math.pi * k / length)
			l[i] = 0.5 * w * math.sin (2 * math.pi * 440 * t)
			r[i] = 0.5 * w * math.sin (2 * math.pi * 660 * t)
		else
			l[i], r[i] = 0, 0
		end
	end
end
