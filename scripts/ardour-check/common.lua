-- Shared by the Ardour checks: a headless engine (Ardour's dummy backend, whose inputs play a
-- sine wave) and TARNWICK's VST3 class ID.
tarnwick_uid = "ABCDEF019182FAEB5162726B54776B31"

function start_engine()
    ARDOUR.config():set_hide_dummy_backend(false)
    assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no dummy backend")
    AudioEngine:set_device_name("Sine Wave")
    AudioEngine:start(false)
end

function insert_tarnwick(session, track)
    local plugin = ARDOUR.LuaAPI.new_plugin(session, tarnwick_uid, ARDOUR.PluginType.VST3, "")
    assert(not plugin:isnil(), "TARNWICK not found: scan it first (see run.sh)")
    assert(track:add_processor_by_index(plugin, 0, nil, true) == 0, "could not insert TARNWICK")
    return plugin
end

function save(session)
    session:save_state("", false, false, false, false, false)
end

-- Ardour shows a VST3 parameter as its normalised value: Output Gain spans -18 ... 6 dB.
output_gain_index = 24
function output_gain_db(plugin)
    return ARDOUR.LuaAPI.get_processor_param(plugin, output_gain_index, true) * 24 - 18
end
