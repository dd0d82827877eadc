/*
 * Gates up to two channels of a buffer in place, sample by sample. A high-passed peak of both
 * channels drives one envelope. Its level in dB is compared with the threshold the gate amount
 * sets, and an open/closed flag with a hold counter picks the target reduction. The reduction
 * follows that target with a fast opening time and a slow closing time, and the same gain goes to
 * every processed channel.
 */
#include "engine/stages/voice/SoftGate.h"
#include "engine/stages/dsp/DesignFrequency.h"
#include "engine/stages/dsp/DspHelpers.h"
#include "engine/stages/dsp/LevelBound.h"

namespace
{
// The high-pass shapes only what the detector hears, so low rumble is less likely to hold the gate
// open; the audio itself is not filtered.
constexpr float detectorHighPassHz = 95.0f;
constexpr float detectorHighPassQ = 0.70710677f;
constexpr float attackMs = 2.5f;
constexpr float releaseMs = 85.0f;
constexpr float openingMs = 3.0f;
constexpr float closingMs = 175.0f;
// At 48 kHz the hold is 3360 samples.
constexpr double holdMs = 70.0;
constexpr float hysteresisDb = 4.0f;
constexpr float reductionPerDb = 1.8f;
constexpr float maximumReductionDb = 24.0f;
constexpr float offAmount = 0.05f;
constexpr float snapToZeroDb = 0.0001f;

} // namespace

SoftGate::SoftGate()
{
    // Preparing at the default rate gives the detector filters valid coefficients before any call
    // to prepare.
    prepare (sampleRate);
}

float SoftGate::gateThresholdDb (float gateAmount) noexcept
{
    const float amount = juce::jlimit (0.0f, 100.0f, gateAmount);
    // For example, an amount of 50 gives 50 * 0.45 - 70 = -47.5 dB.
    return amount * 45.0f / 100.0f - 70.0f;
}

void SoftGate::prepare (double newSampleRate, const GateSettings&)
{
    sampleRate = juce::jmax (1.0, newSampleRate);

    auto coefficients = juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (
        sampleRate, limitDesignFrequency (sampleRate, detectorHighPassHz), detectorHighPassQ);
    for (auto& filter : sidechainFilters)
        filter.setCoefficients (coefficients);

    // Filter states are cleared after the new coefficients are in place.
    reset();
}

void SoftGate::reset()
{
    for (auto& filter : sidechainFilters)
        filter.reset();

    envelope = 0.0f;
    currentReductionDb = 0.0f;
    holdSamplesLeft = 0;
    // After a reset the gate is open with no hold pending, so an active gate whose level is under
    // the close threshold closes on the first sample.
    isOpen = true;
}

void SoftGate::process (juce::AudioBuffer<float>& buffer, const GateSettings& settings) noexcept
{
    const float gateAmount = settings.gate;
    // Only the first two channels are detected and gated; any further channels pass through
    // unchanged.
    const int n = juce::jmin (2, buffer.getNumChannels());
    const int numSamples = buffer.getNumSamples();
    if (n == 0 || numSamples == 0)
        return;

    const bool active = gateAmount > offAmount;
    const float threshold = gateThresholdDb (gateAmount);
    const float closeThreshold = threshold - hysteresisDb;

    const float attack = msToCoefficient (sampleRate, attackMs);
    const float release = msToCoefficient (sampleRate, releaseMs);
    const float opening = msToCoefficient (sampleRate, openingMs);
    const float closing = msToCoefficient (sampleRate, closingMs);
    const int holdSamples = juce::roundToInt (sampleRate * holdMs * 0.001);

    // Far enough under the threshold the law asks for the full 24 dB whatever the exact level
    // (and the gate closes), so the level's logarithm is only needed above this bound; an inactive
    // gate reads no level at all.
    const float fullReductionBound = linearBoundBelow (threshold - maximumReductionDb / reductionPerDb);

    auto* const* channels = buffer.getArrayOfWritePointers();

    for (int i = 0; i < numSamples; ++i)
    {
        // Every filter sees its own channel on every sample, so the detector is settled whenever
        // the gate is switched on.
        float peak = 0.0f;
        for (int c = 0; c < n; ++c)
            peak = juce::jmax (peak, std::abs (sidechainFilters[c].processSample (channels[c][i])));

        // A rising peak uses the 2.5 ms attack and a falling one the 85 ms release.
        envelope = onePoleStep (peak, envelope, peak > envelope ? attack : release);
        const float level = ! active || envelope <= fullReductionBound ? levelFarBelowEveryThresholdDb
                                                                       : juce::Decibels::gainToDecibels (envelope);

        // The target stays 0 when no branch sets it, which includes an open gate inside the
        // hysteresis band after the hold has run out.
        float target = 0.0f;
        if (! active)
        {
            isOpen = true;
            holdSamplesLeft = 0;
        }
        else if (level >= threshold)
        {
            isOpen = true;
            holdSamplesLeft = holdSamples;
        }
        else if (isOpen && holdSamplesLeft > 0)
        {
            --holdSamplesLeft;
        }
        else if (level < closeThreshold)
        {
            isOpen = false;
            target = juce::jmin (maximumReductionDb, reductionPerDb * (threshold - level));
        }
        else if (! isOpen)
        {
            // Inside the hysteresis band a closed gate stays closed and keeps following the law.
            target = juce::jmin (maximumReductionDb, reductionPerDb * (threshold - level));
        }

        // A reduction above the target shrinks with the 3 ms opening time, and one below it grows
        // with the 175 ms closing time.
        currentReductionDb = onePoleStep (target, currentReductionDb,
                                          currentReductionDb > target ? opening : closing);

        if (! active && currentReductionDb < snapToZeroDb)
            currentReductionDb = 0.0f;

        const float gain = gainCache.get (currentReductionDb, [this]
                                          { return juce::Decibels::decibelsToGain (-currentReductionDb); });
        for (int c = 0; c < n; ++c)
            channels[c][i] *= gain;
    }
}
