#pragma once

#include "engine/stages/dsp/BiquadLanes.h"
#include "engine/stages/dsp/LastResultCache.h"

#include <array>

// Split-band de-esser: a 6.5 kHz band-pass measures the sibilant band (linked over the channels)
// and only that band is turned down, by up to 10 dB at full amount.
class DeEsser
{
public:
    void prepare (double sampleRate);
    void reset() noexcept;

    // The largest amount the block's samples will ask for (the amount ramps between two values).
    void setBlockMaximumAmount (float amount) noexcept;

    // One sample of numChannels channels in place; amount is the smoothed de-esser amount, 0 ... 1.
    void process (float* samples, int numChannels, float amount) noexcept;

    float getReductionDb() const noexcept { return deEsserReductionDb; }

private:
    BiquadLanes deEsserFilters; // channel c in lane c
    float attackCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;
    float deEsserEnvelope = 0.0f;
    float deEsserReductionDb = 0.0f;
    float silentBandBound = 0.0f; // under it the band is below the block's lowest threshold
    LastResultCache bandGainCache;
};
