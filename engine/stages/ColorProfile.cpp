#include "engine/stages/ColorProfile.h"

#include <cmath>

// Evaluates a profile's transfer curve straight from the profile. It computes tanh of the bias on
// every call with std::tanh instead of taking a precomputed ColorCurve, but follows the same four
// formulas.
float applyColorCurve (const ColorProfile& profile, float sample) noexcept
{
    const float u = sample < -4.0f ? -4.0f : (sample > 4.0f ? 4.0f : sample);
    const float k = profile.drive;

    switch (profile.curve)
    {
        case 0:
            return std::tanh (k * u) / k;

        case 1:
        {
            const float b = profile.bias;
            const float tb = std::tanh (b);
            // With a bias of 0 this reduces to tanh (k u) / k, the plain curve 0.
            return (std::tanh (k * u + b) - tb) / ((1.0f - tb * tb) * k);
        }

        case 2:
            return std::atan (k * u) / k;

        case 3:
        {
            const float y = std::tanh (k * u) / k;
            return y - 0.035f * y * y * y;
        }

        default:
            return u;
    }
}
