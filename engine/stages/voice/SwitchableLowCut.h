#pragma once

#include "engine/stages/dsp/BiquadLanes.h"

// The voice chain's low cut: two second-order high-passes (60 Hz and 90 Hz) that run on every
// sample, mixed with the unfiltered signal by three crossfade weights (Off, 60 Hz, 90 Hz).
class SwitchableLowCut
{
public:
    void prepare (double sampleRate);
    void reset() noexcept;

    // One sample of one or two channels.
    void process (const float* input, float* output, int numChannels, float weightOff, float weight60,
                  float weight90) noexcept
    {
        alignas (16) float hp[4];
        const __m128 x = _mm_setr_ps (input[0], input[0], input[numChannels > 1 ? 1 : 0], input[numChannels > 1 ? 1 : 0]);
        _mm_store_ps (hp, numChannels > 1 ? filters.process (x) : filters.processFirstTwoLanesOnly (x));
        for (int c = 0; c < numChannels; ++c)
            output[c] = weightOff * input[c] + weight60 * hp[2 * c] + weight90 * hp[2 * c + 1];
    }

private:
    // Both high-passes of both channels side by side: 60 Hz and 90 Hz of the first channel in
    // lanes 0 and 1, of the second in lanes 2 and 3.
    BiquadLanes filters;
};
