#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

// One second-order section in transposed direct form II, inline and with its coefficients held
// by value. It performs exactly the operations of the framework's IIR filter for a second-order
// set, in the same order, so its output is bit-identical to that filter's; what it saves is the
// call, the per-sample order check and the loop written for any order.
class Biquad
{
public:
    // The six design values b0, b1, b2, a0, a1, a2 (the framework's array form), normalised by a0
    // as the framework's coefficient object normalises them: each value times 1 / a0.
    using DesignValues = std::array<float, 6>;

    void setCoefficients (const DesignValues& v) noexcept
    {
        const float a0 = v[3];
        const float a0Inverse = a0 != 0.0f ? 1.0f / a0 : 0.0f;
        b0 = v[0] * a0Inverse;
        b1 = v[1] * a0Inverse;
        b2 = v[2] * a0Inverse;
        a1 = v[4] * a0Inverse;
        a2 = v[5] * a0Inverse;
    }

    // Takes a framework coefficient set of order 2 as it is (already normalised).
    void setCoefficients (const juce::dsp::IIR::Coefficients<float>& c) noexcept
    {
        jassert (c.getFilterOrder() == 2);
        const auto* raw = c.getRawCoefficients();
        b0 = raw[0];
        b1 = raw[1];
        b2 = raw[2];
        a1 = raw[3];
        a2 = raw[4];
    }

    void copyCoefficientsFrom (const Biquad& other) noexcept
    {
        b0 = other.b0;
        b1 = other.b1;
        b2 = other.b2;
        a1 = other.a1;
        a2 = other.a2;
    }

    float processSample (float x) noexcept
    {
        const float y = (b0 * x) + s1;
        s1 = (b1 * x) - (a1 * y) + s2;
        s2 = (b2 * x) - (a2 * y);
        return y;
    }

    void reset() noexcept { s1 = s2 = 0.0f; }

    // Normalised coefficients b0, b1, b2, a1, a2.
    std::array<float, 5> coefficients() const noexcept { return { b0, b1, b2, a1, a2 }; }

private:
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float s1 = 0.0f, s2 = 0.0f;
};
