-- Compares two exported 16-bit WAV files: prints the level of the first and how far it is from
-- the second (the residual's level relative to the second's).
-- Arguments: this folder, processed.wav, bypassed.wav.
local function read_wav(path)
    local f = assert(io.open(path, "rb"))
    local data = f:read("a")
    f:close()
    local channels, bits, samples = nil, nil, nil
    local pos = 13
    while pos < #data do
        local id, size = string.unpack("<c4I4", data, pos)
        if id == "fmt " then
            channels, bits = string.unpack("<I2", data, pos + 10), string.unpack("<I2", data, pos + 22)
        elseif id == "data" then
            samples = { channels = channels }
            for i = pos + 8, pos + 7 + size - 1, 2 do
                samples[#samples + 1] = string.unpack("<i2", data, i) / 32768
            end
        end
        pos = pos + 8 + size + (size % 2)
    end
    assert(samples and bits == 16, path .. ": not a 16-bit WAV")
    return samples
end

local function db(x) return x > 0 and 20 * math.log(x, 10) or -math.huge end

local processed, bypassed = read_wav(arg[2]), read_wav(arg[3])
local n = math.min(#processed, #bypassed)
local p2, b2, d2 = 0, 0, 0
for i = 1, n do
    p2 = p2 + processed[i] ^ 2
    b2 = b2 + bypassed[i] ^ 2
    d2 = d2 + (processed[i] - bypassed[i]) ^ 2
end
print(string.format("levels: processed_rms_dbfs=%.1f bypassed_rms_dbfs=%.1f difference_db=%.1f",
                    db(math.sqrt(p2 / n)), db(math.sqrt(b2 / n)), db(math.sqrt(d2 / math.max(b2, 1e-30)))))
