/*
 * Builds the coefficient sets for the three EQ curves and maps presence to a curve amount. prepare
 * writes filter j of curve k into lane k of stage j for each channel, then clears the filter
 * state. amountFor does not depend on the filters.
 */
#include "engine/stages/voice/MagicEq.h"

#include "engine/stages/dsp/DesignFrequency.h"

#include <algorithm>
#include <cmath>

namespace
{
enum class Shape
{
    lowShelf,
    peak,
    highShelf
};

struct FilterDesign
{
    Shape shape;
    float frequency;
    float q;
    float gainDb;
};

// Warm, Open, Air: three filters each, in series order.
constexpr FilterDesign curveDesigns[MagicEq::numCurves][3] = {
    { { Shape::lowShelf, 170.0f, 0.7f, 3.0f }, { Shape::peak, 3800.0f, 0.65f, -2.0f }, { Shape::highShelf, 9500.0f, 0.7f, 1.0f } },
    { { Shape::peak, 350.0f, 0.7f, -2.5f }, { Shape::peak, 3000.0f, 0.65f, 3.5f }, { Shape::highShelf, 10000.0f, 0.7f, 2.5f } },
    { { Shape::peak, 350.0f, 0.7f, -1.5f }, { Shape::peak, 3000.0f, 0.65f, 2.0f }, { Shape::highShelf, 10000.0f, 0.7f, 5.0f } },
};

// The gain is converted from dB to linear, e.g. 3 dB gives about 1.413. Every shape returns a
// design, with the high shelf built after the switch.
Biquad::DesignValues design (const FilterDesign& d, double sampleRate)
{
    using Coefficients = juce::dsp::IIR::ArrayCoefficients<float>;
    const float frequency = limitDesignFrequency (sampleRate, d.frequency);
    const float gain = std::pow (10.0f, d.gainDb / 20.0f);
    switch (d.shape)
    {
        case Shape::lowShelf:
            return Coefficients::makeLowShelf (sampleRate, frequency, d.q, gain);
        case Shape::peak:
            return Coefficients::makePeakFilter (sampleRate, frequency, d.q, gain);
        case Shape::highShelf:
            break;
    }
    return Coefficients::makeHighShelf (sampleRate, frequency, d.q, gain);
}
} // namespace

void MagicEq::prepare (double sampleRate)
{
    // Each channel gets coefficient sets of its own.
    for (auto& channelStages : magicEqFilters)
        for (int curve = 0; curve < numCurves; ++curve)
            for (int j = 0; j < 3; ++j)
                channelStages[(size_t) j].setLane (curve, design (curveDesigns[curve][j], sampleRate));
    // Clears the filters so that no state left from the earlier coefficients feeds the new ones.
    reset();
}

void MagicEq::reset() noexcept
{
    for (auto& channelStages : magicEqFilters)
        for (auto& stage : channelStages)
            stage.reset();
}

// Example: presence 0.775 gives base 0.5, an exaggeration of about 0.392 and an amount of about
// 0.971; presence 1 gives 1.5. The enabled value scales the result.
float MagicEq::amountFor (float presence, float enabled) noexcept
{
    // Zero up to 0.55 (pow of 0 is exactly 0, so skipping it there changes nothing).
    const float base = std::max (0.0f, (presence - 0.55f) / 0.45f);
    const float exaggeration = base > 0.0f ? std::pow (base, 1.35f) : 0.0f;
    return (presence + 0.5f * exaggeration) * enabled;
}
