/*
 * Measures peak levels per channel in dB and can also measure how closely channels 0 and 1 move
 * together. The correlation is the sum of products divided by the square root of the product of
 * the two channels' energies. publishInputPeaks hands its two peaks to atomic fields through
 * publish.
 */
#include "engine/stages/output/Metering.h"

#include <cmath>

void metering::measurePeaksAndCorrelation (const juce::AudioBuffer<float>& buffer, float& leftDb, float& rightDb,
                                           float* correlation) noexcept
{
    const int channels = buffer.getNumChannels();
    const int N = buffer.getNumSamples();

    const float leftPeak = channels >= 1 ? buffer.getMagnitude (0, 0, N) : 0.0f;
    // For a one-channel buffer the right side reads channel 0 as well, so the peaks match and the
    // correlation sums come out identical.
    const float rightPeak = channels >= 2 ? buffer.getMagnitude (1, 0, N) : leftPeak;
    leftDb = juce::Decibels::gainToDecibels (leftPeak);
    rightDb = juce::Decibels::gainToDecibels (rightPeak);

    if (correlation == nullptr)
        return;

    double sumLL = 0.0, sumRR = 0.0, sumLR = 0.0;
    if (channels >= 1)
    {
        const auto* left = buffer.getReadPointer (0);
        const auto* right = channels >= 2 ? buffer.getReadPointer (1) : left;
        for (int i = 0; i < N; ++i)
        {
            const double l = left[i], r = right[i];
            sumLL += l * l;
            sumRR += r * r;
            sumLR += l * r;
        }
    }

    // If either channel is all zeros, the energy product falls below 1e-12 and the result is 1
    // rather than a division by zero. Identical channels give sumLR = d and so 1; inverted
    // channels give -1. jlimit catches rounding just past those bounds.
    const double d = std::sqrt (sumLL * sumRR);
    *correlation = d > 1.0e-12 ? juce::jlimit (-1.0f, 1.0f, static_cast<float> (sumLR / d)) : 1.0f;
}

void metering::publishInputPeaks (const juce::AudioBuffer<float>& buffer, std::atomic<float>& leftDb,
                                  std::atomic<float>& rightDb) noexcept
{
    const int N = buffer.getNumSamples();
    const float left = juce::Decibels::gainToDecibels (buffer.getMagnitude (0, 0, N));
    publish (leftDb, left);
    publish (rightDb, buffer.getNumChannels() > 1 ? juce::Decibels::gainToDecibels (buffer.getMagnitude (1, 0, N)) : left);
}
