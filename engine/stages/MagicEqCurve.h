#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

// One Magic EQ curve: three second-order filters in series (filter 1, then 2, then 3).
class MagicEqCurve
{
public:
    using CoefficientsPtr = juce::dsp::IIR::Coefficients<float>::Ptr;

    // Gives filter j the j-th set; the filters share the sets the way the framework does, and
    // release the sets they held. The filter states are cleared.
    void setCascadeCoefficients (CoefficientsPtr first, CoefficientsPtr second, CoefficientsPtr third);
    void resetCascade() noexcept;

    float processCascade (float x) noexcept
    {
        return filters[2].processSample (filters[1].processSample (filters[0].processSample (x)));
    }

private:
    std::array<juce::dsp::IIR::Filter<float>, 3> filters;
};
