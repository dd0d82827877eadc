#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

// The level readings of the chain: peaks in dB (floored at -100 dB) and the correlation of the
// two channels, published to fields that the editor polls.
namespace metering
{
// Meter fields are read by the editor's timer; no ordering with other memory is needed.
inline void publish (std::atomic<float>& field, float value) noexcept { field.store (value, std::memory_order_relaxed); }

// Peaks of channels 0 and 1 over the buffer (right = left for a one-channel buffer, both 0 for
// none) in dB and, when asked, the correlation of the two channels (1 for silence or mono).
void measurePeaksAndCorrelation (const juce::AudioBuffer<float>& buffer, float& leftDb, float& rightDb,
                                 float* correlation) noexcept;

// The input peaks after input gain: channel 0, and channel 1 when the buffer has one.
void publishInputPeaks (const juce::AudioBuffer<float>& buffer, std::atomic<float>& leftDb, std::atomic<float>& rightDb) noexcept;
} // namespace metering
