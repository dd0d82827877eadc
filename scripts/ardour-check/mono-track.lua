-- Creates a session with a mono track in strict I/O (Ardour's default for new tracks) with
-- TARNWICK on it and records three seconds of the dummy backend's sine input. Saves the session
-- as it is, and as snapshot "bypassed" with TARNWICK's own bypass on.
-- Arguments: this folder, the session folder.
dofile(arg[1] .. "/common.lua")
start_engine()
local session = create_session(arg[2], "check", 48000)
local track = session:new_audio_track(1, 2, nil, 1, "Mic", ARDOUR.PresentationInfo.max_order,
                                      ARDOUR.TrackMode.Normal, true, false):front()
track:set_strict_io(true)
local plugin = insert_tarnwick(session, track)
local insert = plugin:to_insert()
print(string.format("track pins: in=%d out=%d", insert:input_streams():n_audio(), insert:output_streams():n_audio()))

track:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
session:maybe_enable_record(false)
session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
os.execute("sleep 3")
session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
os.execute("sleep 1")
session:disable_record(false, false)
track:rec_enable_control():set_value(0, PBD.GroupControlDisposition.NoGroup)
print(string.format("recorded regions: %d", track:playlist():region_list():size()))
save(session)

ARDOUR.LuaAPI.set_processor_param(plugin, 28, 1) -- Bypass
os.execute("sleep 1")
session:save_state("bypassed", false, false, false, false, false)
close_session()
