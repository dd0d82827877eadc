-- Opens the session, lets it run for a second, prints TARNWICK's Output Gain as Ardour shows it
-- and saves again. Arguments: this folder, the session folder.
dofile(arg[1] .. "/common.lua")
start_engine()
local session = load_session(arg[2], "check")
local plugin = session:route_by_name("Voice"):nth_plugin(0)
print(string.format("reopened: output_gain_db=%.2f", output_gain_db(plugin)))
os.execute("sleep 1")
print(string.format("running: output_gain_db=%.2f", output_gain_db(plugin)))
save(session)
close_session()
