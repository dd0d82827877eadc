#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/stages/dsp/SettingsMove.h"
#include "engine/stages/StageSettings.h"

// The input gain at the head of the chain, ramped multiplicatively over 30 ms.
class InputGain
{
public:
    void prepare (double sampleRate, const OutputSettings& settings)
    {
        gainSmoother.reset (sampleRate, 0.03);
        jumpToSettings (settings);
    }

    // A gain holds no signal state; its ramp goes on as it was.
    void reset() noexcept {}
    void jumpToSettings (const OutputSettings& settings) noexcept { apply (settings, SettingsMove::jump); }
    void setTargets (const OutputSettings& settings) noexcept { apply (settings, SettingsMove::ramp); }

    // The first numChannels channels in place; one gain step per sample for all of them.
    void process (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
    {
        auto* const* channels = buffer.getArrayOfWritePointers();
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float g = gainSmoother.getNextValue();
            for (int c = 0; c < numChannels; ++c)
                channels[c][i] *= g;
        }
    }

private:
    void apply (const OutputSettings& settings, SettingsMove move) noexcept
    {
        moveSmoother (gainSmoother, juce::Decibels::decibelsToGain (settings.inputGainDb), move);
    }

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> gainSmoother { 1.0f };
};
