#include "engine/stages/density/DensityChain.h"

void DensityChain::prepare (double newSampleRate, const DensitySettings& settings)
{
    sampleRate = juce::jmax (1.0, newSampleRate);

    colorAmount.reset (sampleRate, rampSeconds);
    glueAmount.reset (sampleRate, rampSeconds);
    enabledMix.prepare (sampleRate, rampSeconds);
    colorType.prepare (sampleRate, rampSeconds);

    shaper.build (sampleRate);
    jumpToSettings (settings);
    reset();
}

void DensityChain::jumpToSettings (const DensitySettings& settings)
{
    applySettings (settings, SettingsMove::jump);
    colorType.jumpTo (ColorTypes::clamp (settings.colorType));
}

void DensityChain::applySettings (const DensitySettings& settings, SettingsMove move) noexcept
{
    moveSmoother (colorAmount, juce::jlimit (0.0f, 1.0f, settings.color * 0.01f), move);
    moveSmoother (glueAmount, juce::jlimit (0.0f, 1.0f, settings.glue * 0.01f), move);
    enabledMix.moveTo (settings.densityEnabled, move);
}

void DensityChain::reset()
{
    shaper.resetAll();
    colorType.settle();
    glue.reset();
    currentReductionDb = 0.0f;
}

void DensityChain::setColorType (int type) noexcept
{
    // The old character keeps running beside the new one until the ramp reaches 1.
    if (colorType.startTo (ColorTypes::clamp (type)))
        shaper.resetType (colorType.currentChoice());
}

void DensityChain::process (juce::AudioBuffer<float>& buffer, const DensitySettings& settings)
{
    const int numChannels = juce::jmin (buffer.getNumChannels(), ColorShaper::maxChannels);
    const int numSamples = buffer.getNumSamples();
    if (numChannels == 0 || numSamples == 0)
        return;

    applySettings (settings, SettingsMove::ramp);

    const auto clearType = [this] (int type) { shaper.resetType (type); };
    colorType.request (ColorTypes::clamp (settings.colorType), clearType);

    const bool crossfadeBlock = colorType.isCrossfading();
    const int currentType = colorType.currentChoice();
    const int previousType = colorType.previousChoice();
    glue.setBlockTimes (sampleRate, settings.glue);
    glue.setBlockMaximumAmount (std::max (glueAmount.getCurrentValue(), glueAmount.getTargetValue()));

    float* channels[ColorShaper::maxChannels] = {};
    for (int c = 0; c < numChannels; ++c)
        channels[c] = buffer.getWritePointer (c);

    float* incomingRun[ColorShaper::maxChannels] = { incomingShaped[0], incomingShaped[1] };
    float* outgoingRun[ColorShaper::maxChannels] = { outgoingShaped[0], outgoingShaped[1] };

    // Runs of samples: each character's filters and curve for the run first (the types and
    // channels are independent of each other, so the order is free), then the mix and the glue,
    // which link the channels, sample by sample.
    for (int start = 0; start < numSamples; start += ColorShaper::maxRunLength)
    {
        const int runLength = juce::jmin (ColorShaper::maxRunLength, numSamples - start);
        const float* runInput[ColorShaper::maxChannels] = {};
        for (int c = 0; c < numChannels; ++c)
            runInput[c] = channels[c] + start;

        shaper.shapeRun (currentType, numChannels, runInput, incomingRun, runLength);
        if (crossfadeBlock)
            shaper.shapeRun (previousType, numChannels, runInput, outgoingRun, runLength);

        for (int j = 0; j < runLength; ++j)
        {
            const int i = start + j;
            const float a = colorAmount.getNextValue();
            const float e = enabledMix.next();
            const float f = crossfadeBlock ? colorType.next() : 1.0f;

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
                    const float incoming = incomingShaped[c][j];
                    const float outgoing = outgoingShaped[c][j];
                    y = x + ((incoming - outgoing) * f + outgoing - x) * wet;
                }
                else
                {
                    y = x + (incomingShaped[c][j] - x) * wet;
                }

                // The coloured signal takes the place of the shaped one, which is used no more.
                incomingShaped[c][j] = y;
                peak = juce::jmax (peak, std::abs (y));
            }

            const float reduction = glue.processPeak (peak, glueAmount.getNextValue());
            currentReductionDb = reduction * e;
            glueGain[j] = -reduction;
            enabledRun[j] = e;
        }

        // The glue gains of the whole run at once.
        for (int j = 0; j < runLength; j += 4)
            _mm_store_ps (glueGain + j, fastdb::decibelsToGain4 (_mm_load_ps (glueGain + j)));

        for (int c = 0; c < numChannels; ++c)
        {
            float* out = channels[c] + start;
            const float* coloured = incomingShaped[c];
            for (int j = 0; j < runLength; ++j)
                out[j] = out[j] + (glueGain[j] * coloured[j] - out[j]) * enabledRun[j];
        }
    }

    colorType.endBlock (clearType);
}
