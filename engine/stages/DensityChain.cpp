/*
 * Shapes each sample with the current colour type and blends it in by the smoothed colour amount.
 * The largest shaped value across channels drives the glue, and the glue-gained result is mixed
 * with the dry signal by the smoothed enable amount. A change of colour type crossfades from the
 * old character to the new over one ramp, and later requests wait in pendingType. prepare sets the
 * ramp times and builds the shaper before calling jumpToSettings and reset, so the stage starts at
 * its targets with nothing ramping.
 */
#include "engine/stages/DensityChain.h"

void DensityChain::prepare (double newSampleRate, const DensitySettings& settings)
{
    // A rate of zero or below is raised to 1, so the smoothers and the glue times always see a
    // positive rate.
    sampleRate = juce::jmax (1.0, newSampleRate);

    for (auto* smoother : { &colorAmount, &typeCrossfade, &glueAmount, &enabledMix })
        smoother->reset (sampleRate, rampSeconds);

    shaper.build (sampleRate);
    jumpToSettings (settings);
    reset();
}

void DensityChain::jumpToSettings (const DensitySettings& settings)
{
    colorAmount.setCurrentAndTargetValue (colorTarget (settings));
    glueAmount.setCurrentAndTargetValue (glueTarget (settings));
    enabledMix.setCurrentAndTargetValue (enabledTarget (settings));
    // All three types are set equal, so no crossfade is running and process takes the one-type
    // path.
    currentType = previousType = pendingType = ColorTypes::clamp (settings.colorType);
    typeCrossfade.setCurrentAndTargetValue (1.0f);
}

void DensityChain::reset()
{
    shaper.resetAll();
    previousType = pendingType = currentType;
    typeCrossfade.setCurrentAndTargetValue (1.0f);
    glue.reset();
    currentReductionDb = 0.0f;
}

void DensityChain::setColorType (int type) noexcept
{
    type = ColorTypes::clamp (type);
    if (type == currentType)
        return;

    previousType = currentType;
    currentType = pendingType = type;
    shaper.resetType (type);

    // The old character keeps running beside the new one until the ramp reaches 1.
    typeCrossfade.setCurrentAndTargetValue (0.0f);
    typeCrossfade.setTargetValue (1.0f);
}

void DensityChain::process (juce::AudioBuffer<float>& buffer, const DensitySettings& settings)
{
    const int numChannels = juce::jmin (buffer.getNumChannels(), ColorShaper::maxChannels);
    const int numSamples = buffer.getNumSamples();
    if (numChannels == 0 || numSamples == 0)
        return;

    colorAmount.setTargetValue (colorTarget (settings));
    glueAmount.setTargetValue (glueTarget (settings));
    enabledMix.setTargetValue (enabledTarget (settings));

    // A request that arrives during a crossfade waits; only the last one is kept.
    pendingType = ColorTypes::clamp (settings.colorType);
    if (pendingType != currentType && ! typeCrossfade.isSmoothing())
        setColorType (pendingType);

    // The ramp alone is not enough for a crossfade block: with equal types each sample is shaped
    // only once.
    const bool crossfadeBlock = typeCrossfade.isSmoothing() && previousType != currentType;
    glue.setBlockTimes (sampleRate, settings.glue);
    // The larger of the current and target amounts covers every value the amount takes while it
    // ramps through this block.
    glue.setBlockMaximumAmount (std::max (glueAmount.getCurrentValue(), glueAmount.getTargetValue()));

    float* channels[ColorShaper::maxChannels] = {};
    for (int c = 0; c < numChannels; ++c)
        channels[c] = buffer.getWritePointer (c);

    float dry[ColorShaper::maxChannels] = {};
    float coloured[ColorShaper::maxChannels] = {};

    for (int i = 0; i < numSamples; ++i)
    {
        const float a = colorAmount.getNextValue();
        const float e = enabledMix.getNextValue();
        const float f = crossfadeBlock ? typeCrossfade.getNextValue() : 1.0f;

        // Wet amount: 0 at no colour, 1 at about two thirds, 1.8 at full colour, where the
        // character is pushed beyond a plain wet signal.
        const float wet = (0.8f * a + 1.0f) * a;

        float peak = 0.0f;
        for (int c = 0; c < numChannels; ++c)
        {
            const float x = channels[c][i];
            float y;

            if (crossfadeBlock)
            {
                const float incoming = shaper.shapeSample (currentType, c, x);
                const float outgoing = shaper.shapeSample (previousType, c, x);
                // This is outgoing + (incoming - outgoing) x f, blended in by wet. At f = 0 only
                // the old character sounds, and at f = 1 only the new one.
                y = x + ((incoming - outgoing) * f + outgoing - x) * wet;
            }
            else
            {
                y = x + (shaper.shapeSample (currentType, c, x) - x) * wet;
            }

            dry[c] = x;
            coloured[c] = y;
            peak = juce::jmax (peak, std::abs (y));
        }

        const float reduction = glue.processPeak (peak, glueAmount.getNextValue());
        // The reported reduction is scaled by the enable mix, so a disabled stage reads 0 dB.
        currentReductionDb = reduction * e;
        // The gain is the linear factor of -reduction dB. For example, 6 dB of reduction gives
        // about 0.5.
        const float gain = glueGainCache.get (reduction, [reduction] { return juce::Decibels::decibelsToGain (-reduction); });

        for (int c = 0; c < numChannels; ++c)
            channels[c][i] = dry[c] + (gain * coloured[c] - dry[c]) * e;
    }

    // Once a crossfade has ended, the old character stops, and a request that waited starts the
    // next crossfade right away.
    if (! typeCrossfade.isSmoothing())
    {
        previousType = currentType;
        if (pendingType != currentType)
            setColorType (pendingType);
    }
}
