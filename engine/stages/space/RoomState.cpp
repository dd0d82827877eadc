/*
 * Renders a room per sample from a mono voice. The voice goes into a 60 ms early line read by five
 * fixed taps, and into four feedback lines of different lengths. Those lines' damped outputs are
 * mixed by a Hadamard matrix and written back together with the input. prepare must run with the
 * same definition before render, because it fixes the line and tap lengths; clear empties the
 * contents and positions. The early taps plus two late lines per side then pass through a mid/side
 * width stage.
 */
#include "engine/stages/space/RoomState.h"

#include <cmath>

namespace
{
// Delay in samples of a time in ms: double precision, halves rounded away from zero.
int msToSamples (float ms, double sampleRate)
{
    // For example, 25.1 ms at 48 kHz is 1204.8 samples, which rounds to 1205.
    return (int) std::round ((double) ms * sampleRate * 0.001);
}
} // namespace

void RoomState::prepare (const RoomDefinition& definition, double sampleRate)
{
    float longestLateMs = 0.0f;
    for (float ms : definition.lateDelayMs)
        longestLateMs = std::max (longestLateMs, ms);

    // 60 ms as rate x 6 / 100: 0.06 x rate is not exact in binary and would round 2880 samples at
    // 48 kHz down to 2879.
    earlyBuffer.setSize (1, (int) std::floor (sampleRate * 6.0 / 100.0) + 4);
    // The late buffer holds the longest line plus 4 spare slots, and each line wraps at its own
    // lateLengths[j]. For room 0 at 48 kHz the buffer is floor(2212.8) + 4 = 2216 slots, and the
    // lines are 1205, 1522, 1838 and 2213.
    lateBuffer.setSize (4, (int) std::floor ((double) longestLateMs * sampleRate / 1000.0) + 4);

    for (int j = 0; j < 4; ++j)
        lateLengths[j] = std::max (2, msToSamples (definition.lateDelayMs[j], sampleRate));

    // The taps are fixed per rate, so they are worked out once here instead of every sample.
    for (int t = 0; t < 5; ++t)
        earlyTapSamples[t] = msToSamples (definition.earlyTapMs[t], sampleRate);
}

void RoomState::clear() noexcept
{
    earlyBuffer.clear();
    lateBuffer.clear();
    for (int j = 0; j < 4; ++j)
    {
        lateWritePositions[j] = 0;
        dampingStates[j] = 0.0f;
    }
    earlyWritePosition = 0;
}

void RoomState::render (const RoomDefinition& D, juce::AudioBuffer<float>& wet,
                        const juce::AudioBuffer<float>& input, int n, int N) noexcept
{
    // Any channels or samples of wet beyond those written here are left silent for the caller.
    if (! wet.hasBeenCleared())
        wet.clear();

    const int earlyLength = earlyBuffer.getNumSamples();
    float* early = earlyBuffer.getWritePointer (0);
    float* lines[4];
    for (int j = 0; j < 4; ++j)
        lines[j] = lateBuffer.getWritePointer (j);

    const float* in0 = input.getReadPointer (0);
    const float* in1 = n > 1 ? input.getReadPointer (1) : nullptr;
    float* wet0 = wet.getWritePointer (0);
    float* wet1 = n > 1 ? wet.getWritePointer (1) : nullptr;

    const float g = D.feedback;
    const float damping = D.damping;

    for (int i = 0; i < N; ++i)
    {
        const float m = in1 != nullptr ? (in0[i] + in1[i]) * 0.5f : in0[i];
        early[earlyWritePosition] = m;

        float L = 0.0f, R = 0.0f;
        for (int t = 0; t < 5; ++t)
        {
            // Every tap is under 60 ms and so shorter than the line, which means one pass of the
            // loop wraps the index.
            int index = earlyWritePosition - earlyTapSamples[t];
            while (index < 0)
                index += earlyLength;
            const float e = early[index];
            L += e * D.earlyGainLeft[t];
            R += e * D.earlyGainRight[t];
        }

        float r[4], a[4];
        for (int j = 0; j < 4; ++j)
        {
            // Each read comes from the slot about to be overwritten, so a line returns what was
            // written lateLengths[j] samples earlier.
            r[j] = lines[j][lateWritePositions[j]];
            // This is a one-pole lowpass: with damping 0.66, 66 % of the previous state is kept,
            // so a higher damping darkens the tail.
            dampingStates[j] = (1.0f - damping) * r[j] + damping * dampingStates[j];
            a[j] = dampingStates[j];
        }

        // Hadamard mixing scaled by 0.5 keeps the loop energy-preserving before the feedback.
        const float writes[4] = {
            0.5f * g * (a[0] + a[1] + a[2] + a[3]) + 0.22f * m,
            0.5f * g * (a[0] - a[1] + a[2] - a[3]) - 0.18f * m,
            0.5f * g * (a[0] + a[1] - a[2] - a[3]) + 0.22f * m,
            0.5f * g * (a[0] - a[1] - a[2] + a[3]) - 0.18f * m,
        };
        for (int j = 0; j < 4; ++j)
        {
            lines[j][lateWritePositions[j]] = writes[j];
            if (++lateWritePositions[j] >= lateLengths[j])
                lateWritePositions[j] = 0;
        }

        L += (r[0] + r[2]) * D.lateMix;
        R += (r[1] + r[3]) * D.lateMix;

        const float mid = (L + R) * 0.5f;
        // Width scales only the side signal: 0 gives mono and 0.78 keeps 78 % of the side. With
        // one channel, only mid + side is written.
        const float side = (L - R) * 0.5f * D.width;
        wet0[i] = mid + side;
        if (wet1 != nullptr)
            wet1[i] = mid - side;

        if (++earlyWritePosition >= earlyLength)
            earlyWritePosition = 0;
    }
}
