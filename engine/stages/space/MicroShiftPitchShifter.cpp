#include "engine/stages/space/MicroShiftPitchShifter.h"

#include <cmath>

void MicroShiftPitchShifter::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // 70 ms as rate x 7 / 100: 0.07 x rate is not exact in binary and would round 3360 samples at
    // 48 kHz up to 3361.
    microShiftBuffer.setSize (2, (int) std::ceil (sampleRate * 7.0 / 100.0) + 4);
}

void MicroShiftPitchShifter::reset() noexcept
{
    microShiftBuffer.clear();
    microShiftWritePosition = 0;
    microShiftPhases[0] = 0.0f;
    microShiftPhases[1] = 0.5f;
}

void MicroShiftPitchShifter::write (float monoSample) noexcept
{
    for (int c = 0; c < microShiftBuffer.getNumChannels(); ++c)
        microShiftBuffer.setSample (c, microShiftWritePosition, monoSample);
}

void MicroShiftPitchShifter::advance() noexcept
{
    if (++microShiftWritePosition >= microShiftBuffer.getNumSamples())
        microShiftWritePosition = 0;
}

float MicroShiftPitchShifter::readDelayInterpolated (int channel, float delaySamples) const noexcept
{
    const int length = microShiftBuffer.getNumSamples();
    float position = (float) microShiftWritePosition - delaySamples;
    while (position < 0.0f)
        position += (float) length;

    // The fraction comes from the position before wrapping: a position that rounds up to the
    // line length reads slot 0 with a fraction of 0, not a fraction of a whole line.
    // The position is below the length, or equal to it after rounding, so one subtraction wraps.
    const int whole = (int) position;
    const float fraction = position - (float) whole;
    const int i0 = whole >= length ? whole - length : whole;
    const int i1 = i0 + 1 >= length ? i0 + 1 - length : i0 + 1;
    const float* x = microShiftBuffer.getReadPointer (channel);
    return x[i0] + (x[i1] - x[i0]) * fraction;
}

float MicroShiftPitchShifter::readPitchShiftedSample (int channel, float baseDelaySamples, float cents) noexcept
{
    constexpr float pi = juce::MathConstants<float>::pi;
    const float ratio = ratioCaches[channel].get (cents, [cents] { return std::pow (2.0f, cents / 1200.0f); });
    const float window = (float) sampleRate * windowSeconds;

    float& phase = microShiftPhases[channel];
    const float phase1 = phase;
    // The phase stays in 0 ... 1, where the remainder of phase + 0.5 after 1 is an exact
    // subtraction; anything else takes the general remainder.
    const float shifted = phase1 + 0.5f;
    const float phase2 = shifted >= 0.0f && shifted < 1.0f ? shifted
                       : (shifted >= 1.0f && shifted < 2.0f ? shifted - 1.0f : std::fmod (shifted, 1.0f));

    // Pitch up: the delay shrinks as the phase grows. Pitch down: it grows.
    const bool up = cents >= 0.0f;
    const float position1 = up ? 1.0f - phase1 : phase1;
    const float position2 = up ? 1.0f - phase2 : phase2;

    const float s1 = std::sin (pi * phase1);
    const float s2 = std::sin (pi * phase2);
    const float wet = s2 * s2 * readDelayInterpolated (channel, position2 * window + baseDelaySamples)
                    + s1 * s1 * readDelayInterpolated (channel, position1 * window + baseDelaySamples);

    phase = phase1 + std::abs (1.0f - ratio) / window;
    if (phase >= 1.0f)
        phase -= 1.0f;

    return wet;
}
