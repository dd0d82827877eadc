#include "engine/stages/voice/DeEsser.h"

#include "engine/stages/dsp/DesignFrequency.h"
#include "engine/stages/dsp/DspHelpers.h"
#include "engine/stages/dsp/LevelBound.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float bandHz = 6500.0f;
constexpr float bandQ = 0.75f;
} // namespace

void DeEsser::prepare (double sampleRate)
{
    auto band = juce::dsp::IIR::ArrayCoefficients<float>::makeBandPass (sampleRate, limitDesignFrequency (sampleRate, bandHz), bandQ);
    deEsserFilters.setLane (0, band);
    deEsserFilters.setLane (1, band);

    // Envelope and reduction share one attack and one release.
    attackCoefficient = msToCoefficient (sampleRate, 1.0f);
    releaseCoefficient = msToCoefficient (sampleRate, 75.0f);
    reset();
}

void DeEsser::reset() noexcept
{
    deEsserFilters.reset();
    deEsserEnvelope = 0.0f;
    deEsserReductionDb = 0.0f;
}

void DeEsser::setBlockMaximumAmount (float amount) noexcept
{
    // The lowest threshold of the block: below it no sample turns the band down.
    silentBandBound = linearBoundBelow (-12.0f - 24.0f * amount);
}

void DeEsser::process (float* samples, int numChannels, float amount) noexcept
{
    float band[2] = {};
    float q = 0.0f;
    deEsserFilters.processChannels (samples, band, numChannels);
    for (int c = 0; c < numChannels; ++c)
        q = std::max (q, std::abs (band[c]));

    deEsserEnvelope = onePoleStep (q, deEsserEnvelope, q > deEsserEnvelope ? attackCoefficient : releaseCoefficient);

    // The threshold falls from -12 dB to -36 dB with the amount; the reduction is limited to 10 dB x amount.
    const float levelDb = deEsserEnvelope <= silentBandBound ? levelFarBelowEveryThresholdDb
                                                             : juce::Decibels::gainToDecibels (deEsserEnvelope);
    const float over = 0.65f * (levelDb - (-12.0f - 24.0f * amount));
    const float z = over < 0.0f ? 0.0f : std::min (over, 10.0f * amount);
    deEsserReductionDb = onePoleStep (z, deEsserReductionDb, z > deEsserReductionDb ? attackCoefficient : releaseCoefficient);

    const float h = bandGainCache.get (deEsserReductionDb, [this]
                                       { return juce::Decibels::decibelsToGain (-deEsserReductionDb); });
    for (int c = 0; c < numChannels; ++c)
        samples[c] = samples[c] - (1.0f - h) * band[c];
}
