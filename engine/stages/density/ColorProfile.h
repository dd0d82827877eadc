#pragma once

#include "engine/stages/dsp/FastTanh.h"

#include <array>
#include <cmath>

// One colour character of the density stage: a transfer curve with its drive, the filters around
// it and an output trim. The nine characters are indexed like the choices of the colour type.
struct ColorProfile
{
    int curve = 0;            // 0 tanh, 1 biased tanh, 2 atan, 3 tanh with a cubic squash
    float drive = 1.0f;       // input scaling of the curve
    float bias = 0.0f;        // offset inside the curve (biased tanh only)
    float trim = 1.0f;        // output level factor
    float highPassHz = 20.0f; // high-pass before the curve
    float toneHz = 1000.0f;   // centre or corner of the tone filter before the curve
    float toneDb = 0.0f;
    float toneQ = 0.7f;
    float lowPassHz = 19000.0f; // low-pass after the curve
    bool toneIsLowShelf = false; // true: low shelf, false: peak filter
};

namespace ColorTypes
{
enum : int { clean, console, tape1, tape2, tube, brit, f90, vhs, harvane };
constexpr int count = 9;

// Any requested index lands on a real type: below the range is Clean, above it Harvane.
constexpr int clamp (int type) noexcept { return type < 0 ? 0 : (type > count - 1 ? count - 1 : type); }
} // namespace ColorTypes

// The nine characters, in the order of the colour-type choice.
inline std::array<ColorProfile, ColorTypes::count> makeColorProfileTable()
{
    //        curve drive  bias   trim   HP    tone    dB     Q     LP       shelf
    return { {
        { 0, 0.45f, 0.0f,   1.0f,  15.0f, 1200.0f, 0.0f,  0.7f,  20000.0f, false }, // Clean
        { 1, 1.1f,  0.04f,  0.98f, 20.0f, 1400.0f, 1.0f,  0.7f,  18000.0f, false }, // Console
        { 2, 1.2f,  0.0f,   0.98f, 25.0f, 190.0f,  1.0f,  0.7f,  14000.0f, true },  // Tape 1
        { 2, 1.8f,  0.0f,   0.95f, 30.0f, 180.0f,  1.6f,  0.7f,  11000.0f, true },  // Tape 2
        { 1, 1.55f, 0.13f,  0.95f, 20.0f, 850.0f,  1.2f,  0.65f, 14500.0f, false }, // Tube
        { 3, 1.65f, 0.0f,   0.96f, 25.0f, 2200.0f, 1.4f,  0.72f, 17000.0f, false }, // BRIT
        { 2, 2.1f,  0.0f,   0.93f, 70.0f, 220.0f,  0.8f,  0.7f,  8000.0f,  true },  // F90
        { 1, 1.85f, 0.06f,  0.91f, 65.0f, 3500.0f, -1.2f, 0.7f,  6500.0f,  false }, // VHS
        { 1, 1.25f, 0.035f, 0.97f, 25.0f, 2600.0f, 1.3f,  0.68f, 16000.0f, false }, // Harvane
    } };
}

// A profile's transfer curve with the values that do not depend on the sample worked out once:
// tanh of the bias and the slope normalisation of curve 1 are constants of the character.
struct ColorCurve
{
    int curve = 0;
    float drive = 1.0f;
    float bias = 0.0f;
    float biasTanh = 0.0f;        // tanh (bias)
    float biasNormaliser = 1.0f;  // (1 - tanh (bias)^2) x drive

    static ColorCurve of (const ColorProfile& profile) noexcept
    {
        ColorCurve c;
        c.curve = profile.curve;
        c.drive = profile.drive;
        c.bias = profile.bias;
        // The same tanh as the curve's own, so that the curve passes through 0 exactly.
        c.biasTanh = fasttanh::tanh (profile.bias);
        c.biasNormaliser = (1.0f - c.biasTanh * c.biasTanh) * profile.drive;
        return c;
    }
};

// The transfer curve alone: the input clamped to +-4, then the profile's curve. Every curve has
// unit slope at zero, so a quiet signal passes at its own level and only peaks are shaped. The
// bias of curve 1 tilts the curve off centre, which is what brings in the even harmonics. tanh is
// the single-precision approximation of FastTanh.h (worst relative error 1.42e-7, measured there).
inline float applyColorCurve (const ColorCurve& c, float sample) noexcept
{
    const float u = sample < -4.0f ? -4.0f : (sample > 4.0f ? 4.0f : sample);
    const float k = c.drive;

    switch (c.curve)
    {
        case 0:
            return fasttanh::tanh (k * u) / k;

        case 1:
            return (fasttanh::tanh (k * u + c.bias) - c.biasTanh) / c.biasNormaliser;

        case 2:
            return std::atan (k * u) / k;

        case 3:
        {
            const float y = fasttanh::tanh (k * u) / k;
            return y - 0.035f * y * y * y;
        }

        default:
            return u;
    }
}

// The curve over a run of samples, four at a time: the same operations as the one-sample form
// above, so every finite sample comes out bit for bit as that form gives it. numSamples must be a
// multiple of 4. A sample that is not a number may come out otherwise; callers that care about
// such samples take the one-sample form for them.
inline void applyColorCurveToRun (const ColorCurve& c, const float* in, float* out, int numSamples) noexcept
{
    if (c.curve == 2 || c.curve < 0 || c.curve > 3)
    {
        for (int i = 0; i < numSamples; ++i)
            out[i] = applyColorCurve (c, in[i]);
        return;
    }

    const __m128 low = _mm_set1_ps (-4.0f), high = _mm_set1_ps (4.0f);
    const __m128 k = _mm_set1_ps (c.drive);
    const __m128 bias = _mm_set1_ps (c.bias);
    const __m128 biasTanh = _mm_set1_ps (c.biasTanh);
    const __m128 biasNormaliser = _mm_set1_ps (c.biasNormaliser);
    const __m128 squash = _mm_set1_ps (0.035f);

    for (int i = 0; i < numSamples; i += 4)
    {
        const __m128 u = _mm_max_ps (_mm_min_ps (_mm_loadu_ps (in + i), high), low);
        const __m128 ku = _mm_mul_ps (k, u);
        __m128 y;
        if (c.curve == 1)
        {
            y = _mm_div_ps (_mm_sub_ps (fasttanh::tanh4 (_mm_add_ps (ku, bias)), biasTanh), biasNormaliser);
        }
        else
        {
            y = _mm_div_ps (fasttanh::tanh4 (ku), k);
            if (c.curve == 3)
                y = _mm_sub_ps (y, _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (squash, y), y), y));
        }
        _mm_storeu_ps (out + i, y);
    }
}

inline float applyColorCurve (const ColorProfile& profile, float sample) noexcept
{
    return applyColorCurve (ColorCurve::of (profile), sample);
}
