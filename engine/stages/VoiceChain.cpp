/*
 * Keeps the sample rate, held at 1 or above, and clears the reported reduction. process and
 * jumpToSettings change nothing.
 */
#include "engine/stages/VoiceChain.h"

void VoiceChain::prepare (double newSampleRate, const VoiceSettings& settings)
{
    sampleRate = juce::jmax (1.0, newSampleRate);
    jumpToSettings (settings);
    reset();
}

void VoiceChain::process (juce::AudioBuffer<float>&, const VoiceSettings&) {}

void VoiceChain::reset()
{
    currentReductionDb = 0.0f;
}

void VoiceChain::jumpToSettings (const VoiceSettings&) {}
