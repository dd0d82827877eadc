#pragma once

#include "engine/stages/dsp/BiquadLanes.h"

#include <array>

// Magic EQ: three fixed curves (Warm, Open, Air) per channel, all running on every sample,
// crossfaded by the mode weights; the amount sets how much of the curve's difference from the
// input is applied (up to 1.5 times).
class MagicEq
{
public:
    static constexpr int numCurves = 3;

    void prepare (double sampleRate);
    void reset() noexcept;

    // Amount of the curve from the smoothed presence (0 ... 1) and the enable value: equal to the
    // presence up to 0.55, reaching 1.5 at full presence.
    static float amountFor (float presence, float enabled) noexcept;

    float processSample (int channel, float x, const float* curveWeights, float amount) noexcept
    {
        // The three curves' cascades side by side, one curve per lane (the fourth lane is idle).
        auto& stages = magicEqFilters[(size_t) channel];
        alignas (16) float curves[4];
        _mm_store_ps (curves, stages[2].process (stages[1].process (stages[0].process (_mm_set1_ps (x)))));
        const float e = curveWeights[0] * curves[0] + curveWeights[1] * curves[1] + curveWeights[2] * curves[2];
        return x + (e - x) * amount;
    }

private:
    // By channel, the three filters of each curve in series order: entry j holds filter j of every
    // curve, curve k in lane k.
    std::array<std::array<BiquadLanes, 3>, 2> magicEqFilters;
};
