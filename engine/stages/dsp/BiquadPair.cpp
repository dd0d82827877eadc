/*
 * Designs second-order filters through the framework's array coefficients and stores the same
 * values in both channel sections; each frequency first goes through limitDesignFrequency, so a
 * design at or above half the rate is made at 0.45 x the rate.
 */
#include "engine/stages/dsp/BiquadPair.h"
#include "engine/stages/dsp/DesignFrequency.h"

void BiquadPair::install (const Values& values)
{
    redesign (values);
    // Cleared after the new coefficients are stored, so no state built under the old design feeds
    // the new one.
    reset();
}

void BiquadPair::redesign (const Values& values) noexcept
{
    for (auto& filter : filters)
        filter.setCoefficients (values);
}

void BiquadPair::reset() noexcept
{
    for (auto& filter : filters)
        filter.reset();
}

BiquadPair::Values BiquadPair::highPass (double sampleRate, double frequency, float q)
{
    // At 16 kHz a 9 kHz request reaches half the rate (8 kHz), so the design is made at 7.2 kHz; a
    // 5 kHz request stays as given.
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
