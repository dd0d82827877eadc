#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include "engine/stages/StageSettings.h"

// Space chain: MicroShift widening, then the close-room ambience.
// Not built yet: passes audio through unchanged.
class SpaceChain
{
public:
    void prepare (double newSampleRate, int samplesPerBlock, const SpaceSettings& settings);
    void process (juce::AudioBuffer<float>& buffer, const SpaceSettings& settings);
    void reset();
    void jumpToSettings (const SpaceSettings& settings);

private:
    double sampleRate = 48000.0;
};
