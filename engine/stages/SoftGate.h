#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include "engine/stages/StageSettings.h"

// Soft voice gate: attenuates the pauses between phrases.
// Not built yet: passes audio through unchanged and reads 0 dB reduction.
class SoftGate
{
public:
    void prepare (double newSampleRate);
    void process (juce::AudioBuffer<float>& buffer, float gateAmount);
    void reset();
    float reductionDb() const noexcept { return currentReductionDb; }

private:
    double sampleRate = 48000.0;
    float currentReductionDb = 0.0f;
};
