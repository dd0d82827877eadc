-- Creates a session with a stereo track, TARNWICK on it, factory program 6 chosen through
-- Ardour's preset list, and Output Gain set to -6 dB; saves it.
-- Arguments: this folder, the session folder.
dofile(arg[1] .. "/common.lua")
start_engine()
local session = create_session(arg[2], "check", 48000)
local track = session:new_audio_track(2, 2, nil, 1, "Voice", ARDOUR.PresentationInfo.max_order,
                                      ARDOUR.TrackMode.Normal, true, false):front()
local plugin = insert_tarnwick(session, track)
local tarnwick = plugin:to_insert():plugin(0)
local preset = tarnwick:preset_by_label("BACKING VOCALS - WIDE WALL")
assert(tarnwick:load_preset(preset), "could not load program 6")
os.execute("sleep 1")
print(string.format("program 6 chosen: output_gain_db=%.2f", output_gain_db(plugin)))
ARDOUR.LuaAPI.set_processor_param(plugin, output_gain_index, 0.5)
os.execute("sleep 1")
print(string.format("set: output_gain_db=%.2f", output_gain_db(plugin)))
save(session)
close_session()
