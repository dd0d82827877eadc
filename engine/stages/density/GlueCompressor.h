#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include "engine/stages/dsp/DspHelpers.h"
#include "engine/stages/dsp/LevelBound.h"

#include <cmath>

// The gentle program compressor of the density stage. It follows the peak of the coloured signal
// (5 ms attack, 100 ms release) and turns the glue amount g (0 ... 1) into a soft-knee law:
// threshold -10 dB down to -24 dB, ratio 1.3:1 up to 2:1, never more than 4 g dB of reduction.
// The reduction itself moves with attack and release times that tighten as glue rises.
class GlueCompressor
{
public:
    // Per-block timing from the glue setting in percent (taken as is, not smoothed).
    void setBlockTimes (double sampleRate, float gluePercent) noexcept
    {
        const float g = juce::jlimit (0.0f, 1.0f, gluePercent * 0.01f);
        reductionAttack = msToCoefficient (sampleRate, 30.0f - 18.0f * g);
        reductionRelease = msToCoefficient (sampleRate, 180.0f - 80.0f * g);
        detectorAttack = msToCoefficient (sampleRate, 5.0f);
        detectorRelease = msToCoefficient (sampleRate, 100.0f);
    }

    // The largest glue amount the block's samples will ask for (the amount ramps between two
    // values): under the block's lowest knee the law gives no reduction, whatever the level.
    void setBlockMaximumAmount (float amount) noexcept
    {
        belowKneeBound = linearBoundBelow (-10.0f - 14.0f * amount - 3.0f);
    }

    // One sample: the peak of the coloured channels and the smoothed glue amount (0 ... 1).
    // Returns the smoothed gain reduction in dB (>= 0).
    float processPeak (float peak, float amount) noexcept
    {
        envelope = onePoleStep (peak, envelope, peak > envelope ? detectorAttack : detectorRelease);

        // A non-finite peak (a non-finite input) would hold the detector for good; start it
        // again from silence instead.
        if (! std::isfinite (envelope))
            envelope = 0.0f;

        const float level = envelope <= belowKneeBound ? levelFarBelowEveryThresholdDb
                                                       : juce::Decibels::gainToDecibels (envelope);
        const float threshold = -10.0f - 14.0f * amount;
        const float ratio = amount <= 0.0001f ? 1.0f : 1.3f + 0.7f * amount;
        const float target = juce::jmin (4.0f * amount, softKneeGainReduction (level, threshold, ratio, 6.0f));

        reduction = onePoleStep (target, reduction, target > reduction ? reductionAttack : reductionRelease);
        return reduction;
    }

    void reset() noexcept
    {
        envelope = 0.0f;
        reduction = 0.0f;
    }

    float reductionDb() const noexcept { return reduction; }

private:
    float reductionAttack = 0.0f;
    float reductionRelease = 0.0f;
    float detectorAttack = 0.0f;
    float detectorRelease = 0.0f;
    float envelope = 0.0f;  // detector level, linear
    float reduction = 0.0f; // dB, >= 0
    float belowKneeBound = 0.0f;
};
