/*
 * Sets up two fixed high-passes per channel, one at 60 Hz and one at 90 Hz. Each frequency is
 * first passed through limitDesignFrequency, and both channels of a cutoff share one coefficient
 * object.
 */
#include "engine/stages/SwitchableLowCut.h"

#include "engine/stages/DesignFrequency.h"

namespace
{
// 1 / sqrt 2, the Butterworth Q, gives a maximally flat response that is 3 dB down at the corner.
constexpr float butterworthQ = 0.70710677f;
}

void SwitchableLowCut::prepare (double sampleRate)
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    auto at60 = Coefficients::makeHighPass (sampleRate, limitDesignFrequency (sampleRate, 60.0f), butterworthQ);
    auto at90 = Coefficients::makeHighPass (sampleRate, limitDesignFrequency (sampleRate, 90.0f), butterworthQ);

    for (size_t c = 0; c < 2; ++c)
    {
        lowCut60Filters[c].coefficients = at60;
        lowCut90Filters[c].coefficients = at90;
    }
    reset();
}

void SwitchableLowCut::reset() noexcept
{
    for (size_t c = 0; c < 2; ++c)
    {
        lowCut60Filters[c].reset();
        lowCut90Filters[c].reset();
    }
}
