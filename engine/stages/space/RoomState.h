#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/stages/space/RoomDefinition.h"

// The delay lines of one room and the renderer that turns a mono voice into the room's raw
// stereo wet signal (before its output filters, gain and level).
struct RoomState
{
    juce::AudioBuffer<float> earlyBuffer; // 1 channel, 60 ms: the mono input
    juce::AudioBuffer<float> lateBuffer;  // 4 channels: the feedback lines
    int lateLengths[4] = { 2, 2, 2, 2 };
    int lateWritePositions[4] = {};
    float dampingStates[4] = {};
    int earlyWritePosition = 0;
    int earlyTapSamples[5] = {}; // the early tap delays for the prepared rate

    // Sizes the lines for the rate (allocating only when a length changes) and fixes the line
    // and tap lengths. Leaves the contents alone; `clear` empties them.
    void prepare (const RoomDefinition& definition, double sampleRate);
    void clear() noexcept;

    // Renders N samples of the room from the mono sum of the first n (1 or 2) input channels
    // into wet: channel 0, and channel 1 when n > 1. wet must hold at least N samples.
    void render (const RoomDefinition& definition, juce::AudioBuffer<float>& wet,
                 const juce::AudioBuffer<float>& input, int n, int N) noexcept;
};
