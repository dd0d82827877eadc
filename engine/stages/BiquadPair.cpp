/*
 * Manages the coefficients of the two per-channel filters. install gives the filters fresh
 * coefficient objects, and redesign overwrites those same objects in place. The four design
 * helpers turn a rate, frequency and Q into the six raw values that both take. install has to run
 * before redesign, because redesign writes through the pointers the filters already hold.
 */
#include "engine/stages/BiquadPair.h"
#include "engine/stages/DesignFrequency.h"

void BiquadPair::install (const Values& values, bool shareBetweenChannels)
{
    juce::dsp::IIR::Coefficients<float>::Ptr shared;
    for (auto& filter : filters)
    {
        // With sharing, only the first pass allocates and the second channel reuses that pointer,
        // so a later redesign writes the one object twice. Without sharing, each channel gets its
        // own object.
        if (shared == nullptr || ! shareBetweenChannels)
            shared = new juce::dsp::IIR::Coefficients<float> (values);
        filter.coefficients = shared;
        // Clearing the state here means a newly installed set never starts from history built up
        // under the old one.
        filter.reset();
    }
}

void BiquadPair::redesign (const Values& values) noexcept
{
    // The array assignment normalises by a0 into the object's existing storage (it keeps room
    // for eight values), so this neither allocates nor releases anything.
    for (auto& filter : filters)
        *filter.coefficients = values;
}

void BiquadPair::reset() noexcept
{
    for (auto& filter : filters)
        filter.reset();
}

BiquadPair::Values BiquadPair::highPass (double sampleRate, double frequency, float q)
{
    return juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (
        sampleRate, limitDesignFrequency (sampleRate, (float) frequency), q);
}

BiquadPair::Values BiquadPair::lowPass (double sampleRate, double frequency, float q)
{
    return juce::dsp::IIR::ArrayCoefficients<float>::makeLowPass (
        sampleRate, limitDesignFrequency (sampleRate, (float) frequency), q);
}

BiquadPair::Values BiquadPair::lowShelf (double sampleRate, double frequency, float q, float gainFactor)
{
    return juce::dsp::IIR::ArrayCoefficients<float>::makeLowShelf (
        sampleRate, limitDesignFrequency (sampleRate, (float) frequency), q, gainFactor);
}

BiquadPair::Values BiquadPair::highShelf (double sampleRate, double frequency, float q, float gainFactor)
{
    return juce::dsp::IIR::ArrayCoefficients<float>::makeHighShelf (
        sampleRate, limitDesignFrequency (sampleRate, (float) frequency), q, gainFactor);
}
