#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/stages/dsp/SettingsMove.h"
#include "engine/stages/StageSettings.h"

// Bypass: a copy of the input, delayed by exactly the reported latency so that it lines up with
// the processed signal, and a linear 30 ms crossfade from the processed signal to that copy.
class BypassCrossfade
{
public:
    // Sizes the copy for blocks of up to maximumBlock samples and the delay line for the latency,
    // and clears the line.
    void prepare (double sampleRate, int maximumBlock, int latencySamples, const OutputSettings& settings);
    void reset() noexcept;
    void jumpToSettings (const OutputSettings& settings) noexcept { fade.moveTo (settings.bypass, SettingsMove::jump); }
    void setTargets (const OutputSettings& settings) noexcept { fade.moveTo (settings.bypass, SettingsMove::ramp); }

    // Whether a block of this shape fits the prepared copy (before the first prepare nothing fits).
    bool fits (int numChannels, int numSamples) const noexcept
    {
        return numChannels <= dryBuffer.getNumChannels() && numSamples <= dryBuffer.getNumSamples();
    }

    // Keeps the block's input (its first numChannels channels) and delays it through the line.
    void captureDry (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept;

    // Crossfades the processed block toward the delayed copy by the bypass fade.
    void process (juce::AudioBuffer<float>& buffer, int numChannels) noexcept;

private:
    juce::AudioBuffer<float> dryBuffer;
    juce::AudioBuffer<float> dryDelayBuffer;
    int dryDelayWritePosition = 0;
    OnOffFade fade;
};
