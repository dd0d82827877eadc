/*
 * Keeps a delayed dry copy of each block's input and mixes it into the processed block by the
 * bypass fade. Per block, captureDry must run before process on the same block, since process
 * reads the copy captureDry leaves in dryBuffer.
 */
#include "engine/stages/output/BypassCrossfade.h"

void BypassCrossfade::prepare (double sampleRate, int maximumBlock, int latencySamples, const OutputSettings& settings)
{
    fade.prepare (sampleRate, 0.03);
    jumpToSettings (settings);

    dryBuffer.setSize (2, std::max (1, maximumBlock));
    // latencySamples + 1 slots delay the copy by exactly latencySamples.
    dryDelayBuffer.setSize (2, latencySamples + 1);
    reset();
}

void BypassCrossfade::reset() noexcept
{
    dryDelayBuffer.clear();
    dryDelayWritePosition = 0;
}

// The dry copy passes through a ring of latency + 1 slots, so it leaves exactly the reported
// latency late.
void BypassCrossfade::captureDry (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    const int numSamples = buffer.getNumSamples();
    for (int c = 0; c < numChannels; ++c)
        dryBuffer.copyFrom (c, 0, buffer, c, 0, numSamples);

    const int slots = dryDelayBuffer.getNumSamples();
    int w = dryDelayWritePosition;
    for (int i = 0; i < numSamples; ++i)
    {
        // The slot after w was last written latency samples ago: with latency 2 (3 slots), what
        // slot 0 took is read when w reaches 2. Writing before reading lets zero latency pass
        // straight through.
        const int r = w + 1 < slots ? w + 1 : 0;
        for (int c = 0; c < numChannels; ++c)
        {
            dryDelayBuffer.setSample (c, w, dryBuffer.getSample (c, i));
            dryBuffer.setSample (c, i, dryDelayBuffer.getSample (c, r));
        }
        w = r;
    }
    dryDelayWritePosition = w;
}

void BypassCrossfade::process (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    auto* const* channels = buffer.getArrayOfWritePointers();
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const float b = fade.next();
        for (int c = 0; c < numChannels; ++c)
        {
            const float y = channels[c][i];
            // b = 0 leaves the processed sample, b = 1 gives the dry copy.
            channels[c][i] = y + b * (dryBuffer.getSample (c, i) - y);
        }
    }
}
