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

void ColorShaper::shapeRun (int type, int numChannels, const float* const* in, float* const* out, int numSamples) noexcept
{
    jassert (numSamples <= maxRunLength && numChannels <= maxChannels);
    auto& sets = filters[(size_t) type];
    const auto& curve = curves[(size_t) type];
    const float trim = profiles[(size_t) type].trim;
    const int paddedLength = (numSamples + 3) & ~3;

    for (int c = 0; c < numChannels; ++c)
    {
        // Local copies keep the filter states in registers (the outputs could alias them).
        FilterSet set = sets[(size_t) c];
        const float* x = in[c];
        float* s = beforeCurve[c];
        for (int i = 0; i < numSamples; ++i)
            s[i] = set.toneFilter.processSample (set.preHighPass.processSample (x[i]));
        for (int i = numSamples; i < paddedLength; ++i)
            s[i] = 0.0f;

        applyColorCurveToRun (curve, s, afterCurve[c], paddedLength);

        const float* v = afterCurve[c];
        float* r = out[c];
        bool finite = true;
        for (int i = 0; i < numSamples; ++i)
        {
            r[i] = set.postLowPass.processSample (set.dcHighPass.processSample (v[i])) * trim;
            finite = finite && std::isfinite (r[i]) && std::isfinite (s[i]);
        }

        if (finite)
        {
            sets[(size_t) c] = set;
            continue;
        }

        // The stored states are still those from before the run.
        for (int i = 0; i < numSamples; ++i)
            r[i] = shapeSample (type, c, x[i]);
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
