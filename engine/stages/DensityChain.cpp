#include "engine/stages/DensityChain.h"

void DensityChain::prepare (double newSampleRate, const DensitySettings& settings)
{
    sampleRate = juce::jmax (1.0, newSampleRate);
    jumpToSettings (settings);
    reset();
}

void DensityChain::process (juce::AudioBuffer<float>&, const DensitySettings&) {}

void DensityChain::reset()
{
    currentReductionDb = 0.0f;
}

void DensityChain::jumpToSettings (const DensitySettings&) {}
