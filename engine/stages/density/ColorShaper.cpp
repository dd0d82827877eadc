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
    if (numChannels == 2)
        shapeRunOf<2> (type, in, out, numSamples);
    else if (numChannels == 1)
        shapeRunOf<1> (type, in, out, numSamples);
}

// The channels go through each pass side by side: their filters are independent chains, so the
// processor overlaps them instead of waiting on one channel's recursion at a time.
template <int numChannels>
void ColorShaper::shapeRunOf (int type, const float* const* in, float* const* out, int numSamples) noexcept
{
    auto& sets = filters[(size_t) type];
    const auto& curve = curves[(size_t) type];
    const float trim = profiles[(size_t) type].trim;
    const int paddedLength = (numSamples + 3) & ~3;

    // Local copies keep the filter states in registers (the outputs could alias them).
    FilterSet set[(size_t) numChannels];
    for (int c = 0; c < numChannels; ++c)
        set[c] = sets[(size_t) c];

    for (int i = 0; i < numSamples; ++i)
        for (int c = 0; c < numChannels; ++c)
            beforeCurve[c][i] = set[c].toneFilter.processSample (set[c].preHighPass.processSample (in[c][i]));

    for (int c = 0; c < numChannels; ++c)
    {
        for (int i = numSamples; i < paddedLength; ++i)
            beforeCurve[c][i] = 0.0f;
        applyColorCurveToRun (curve, beforeCurve[c], afterCurve[c], paddedLength);
    }

    bool finite[(size_t) numChannels];
    for (int c = 0; c < numChannels; ++c)
        finite[c] = true;

    for (int i = 0; i < numSamples; ++i)
        for (int c = 0; c < numChannels; ++c)
        {
            const float r = set[c].postLowPass.processSample (set[c].dcHighPass.processSample (afterCurve[c][i])) * trim;
            out[c][i] = r;
            // Both checks run on every sample (a bitwise and, no branch), so the loop stays
            // straight-line code.
            const bool outputFinite = std::isfinite (r);
            const bool inputFinite = std::isfinite (beforeCurve[c][i]);
            finite[c] = finite[c] & outputFinite & inputFinite;
        }

    for (int c = 0; c < numChannels; ++c)
    {
        if (finite[c])
        {
            sets[(size_t) c] = set[c];
            continue;
        }

        // The stored states are still those from before the run.
        for (int i = 0; i < numSamples; ++i)
            out[c][i] = shapeSample (type, c, in[c][i]);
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
