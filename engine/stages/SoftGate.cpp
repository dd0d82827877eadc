/*
 * Keeps the sample rate and clears the reported reduction, leaving the audio untouched.
 */
#include "engine/stages/SoftGate.h"

void SoftGate::prepare (double newSampleRate)
{
    sampleRate = juce::jmax (1.0, newSampleRate);
    reset();
}

void SoftGate::process (juce::AudioBuffer<float>&, float) {}

void SoftGate::reset()
{
    currentReductionDb = 0.0f;
}
