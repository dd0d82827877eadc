#pragma once

#include "engine/stages/space/SpaceChain.h"

#include <functional>
#include <vector>

// Streams a generated stereo (or mono) signal through a SpaceChain block by block and keeps the
// wet part of each channel: the output minus the input, since the stage leaves the dry signal
// untouched and only adds to it.
struct SpaceChainDriver
{
    using Generator = std::function<float (int channel, long long sample)>;

    SpaceChainDriver (double rate, int block, const SpaceSettings& initial, int channels = 2)
        : sampleRate (rate), blockSize (block), numChannels (channels), settings (initial)
    {
        chain.prepare (rate, block, settings);
    }

    // Runs `samples` more samples; beforeBlock may change the settings at each block start.
    void run (long long samples, const Generator& input,
              const std::function<void (long long blockStart, SpaceSettings&)>& beforeBlock = {})
    {
        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        long long done = 0;
        while (done < samples)
        {
            const int n = (int) std::min<long long> (blockSize, samples - done);
            if (beforeBlock)
                beforeBlock (position, settings);
            buffer.setSize (numChannels, n, false, false, true);
            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (c, i, input (c, position + i));
            chain.process (buffer, settings);
            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < n; ++i)
                    wet[(size_t) c].push_back (buffer.getSample (c, i) - input (c, position + i));
            position += n;
            done += n;
        }
    }

    double sampleRate;
    int blockSize;
    int numChannels;
    SpaceSettings settings;
    SpaceChain chain;
    long long position = 0;
    std::vector<float> wet[2];
};

inline SpaceSettings spaceSettingsAllOff()
{
    SpaceSettings s;
    s.spread = 0.0f;
    s.microShift = false;
    s.microShiftMode = 1;
    s.widthTilt = 0.0f;
    s.spaceEnabled = false;
    s.room = 0.0f;
    s.roomMode = 0;
    s.roomTilt = 0.0f;
    return s;
}
