#pragma once

#include "engine/stages/dsp/BiquadPair.h"

// The voice chain's low cut: two second-order high-passes (60 Hz and 90 Hz) that run on every
// sample, mixed with the unfiltered signal by three crossfade weights (Off, 60 Hz, 90 Hz).
class SwitchableLowCut
{
public:
    void prepare (double sampleRate);
    void reset() noexcept;

    float processSample (int channel, float x, float weightOff, float weight60, float weight90) noexcept
    {
        const float hp60 = lowCut60Filters.processSample (channel, x);
        const float hp90 = lowCut90Filters.processSample (channel, x);
        return weightOff * x + weight60 * hp60 + weight90 * hp90;
    }

private:
    BiquadPair lowCut60Filters;
    BiquadPair lowCut90Filters;
};
