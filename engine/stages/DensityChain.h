#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include "engine/stages/StageSettings.h"

// Density chain: colour saturation and glue compression at the oversampled rate.
// Not built yet: passes audio through unchanged and reads 0 dB reduction.
class DensityChain
{
public:
    void prepare (double newSampleRate, const DensitySettings& settings);
    void process (juce::AudioBuffer<float>& buffer, const DensitySettings& settings);
    void reset();
    void jumpToSettings (const DensitySettings& settings);
    float reductionDb() const noexcept { return currentReductionDb; }

private:
    double sampleRate = 48000.0;
    float currentReductionDb = 0.0f;
};
