#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include "engine/stages/StageSettings.h"

// Voice chain: low cut, lookahead leveling compressor, de-esser, Broadcast Fit and Magic EQ.
// Not built yet: passes audio through unchanged and reads 0 dB reduction.
class VoiceChain
{
public:
    void prepare (double newSampleRate, const VoiceSettings& settings);
    void process (juce::AudioBuffer<float>& buffer, const VoiceSettings& settings);
    void reset();
    void jumpToSettings (const VoiceSettings& settings);
    float reductionDb() const noexcept { return currentReductionDb; }

private:
    double sampleRate = 48000.0;
    float currentReductionDb = 0.0f;
};
