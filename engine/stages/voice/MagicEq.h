#pragma once

#include "engine/stages/voice/MagicEqCurve.h"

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
        auto& curves = magicEqFilters[(size_t) channel];
        const float e = curveWeights[0] * curves[0].processCascade (x) + curveWeights[1] * curves[1].processCascade (x)
                      + curveWeights[2] * curves[2].processCascade (x);
        return x + (e - x) * amount;
    }

private:
    std::array<std::array<MagicEqCurve, numCurves>, 2> magicEqFilters;
};
