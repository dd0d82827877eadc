/*
 * Stores the sample rate, held at 1 or above. process, reset and jumpToSettings do nothing, and
 * prepare ignores the block size.
 */
#include "engine/stages/SpaceChain.h"

void SpaceChain::prepare (double newSampleRate, int, const SpaceSettings& settings)
{
    sampleRate = juce::jmax (1.0, newSampleRate);
    jumpToSettings (settings);
    reset();
}

void SpaceChain::process (juce::AudioBuffer<float>&, const SpaceSettings&) {}

void SpaceChain::reset() {}

void SpaceChain::jumpToSettings (const SpaceSettings&) {}
