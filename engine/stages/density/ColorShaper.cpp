#include "engine/stages/density/ColorShaper.h"
#include "engine/stages/dsp/DesignFrequency.h"

namespace
{
using Coefficients = juce::dsp::IIR::ArrayCoefficients<float>;
constexpr float butterworthQ = 0.70710677f;
} // namespace

void ColorShaper::build (double sampleRate)
{
    profiles = makeColorProfileTable();

    for (int type = 0; type < ColorTypes::count; ++type)
    {
        const auto& p = profiles[(size_t) type];
        curves[(size_t) type] = ColorCurve::of (p);

        auto preHighPass = Coefficients::makeHighPass (sampleRate, limitDesignFrequency (sampleRate, p.highPassHz), butterworthQ);

        const float toneGain = juce::Decibels::decibelsToGain (p.toneDb);
        const float toneHz = limitDesignFrequency (sampleRate, p.toneHz);
        auto tone = p.toneIsLowShelf ? Coefficients::makeLowShelf (sampleRate, toneHz, p.toneQ, toneGain)
                                     : Coefficients::makePeakFilter (sampleRate, toneHz, p.toneQ, toneGain);

        // The low-pass never goes above 0.45 x the rate, so a low stage rate darkens the bright
        // characters a little rather than leaving them without a top end filter.
        const auto lowPassHz = (float) juce::jmin (0.45 * sampleRate, (double) p.lowPassHz);
        auto postLowPass = Coefficients::makeLowPass (sampleRate, limitDesignFrequency (sampleRate, lowPassHz), butterworthQ);

        auto dcHighPass = Coefficients::makeHighPass (sampleRate, limitDesignFrequency (sampleRate, 12.0f), butterworthQ);

        for (auto& set : filters[(size_t) type])
        {
            set.preHighPass.setCoefficients (preHighPass);
            set.toneFilter.setCoefficients (tone);
            set.postLowPass.setCoefficients (postLowPass);
            set.dcHighPass.setCoefficients (dcHighPass);
        }
    }
}

void ColorShaper::resetType (int type) noexcept
{
    for (auto& set : filters[(size_t) ColorTypes::clamp (type)])
        set.reset();
}

void ColorShaper::resetAll() noexcept
{
    for (int type = 0; type < ColorTypes::count; ++type)
        resetType (type);
}
