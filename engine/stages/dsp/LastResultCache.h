#pragma once

#include <cstdint>
#include <cstring>

// Remembers the arguments and result of the last evaluation of a pure function of one or two
// floats. While a smoother has settled, its value repeats sample after sample, and the costly
// conversion of it (a power, a decibel gain) is then taken from here instead of worked out again.
// Arguments are compared bit for bit, so the result is always exactly what the function returns.
class LastResultCache
{
public:
    template <typename Compute>
    float get (float a, float b, Compute&& compute) noexcept
    {
        const auto ka = bitsOf (a), kb = bitsOf (b);
        if (! valid || ka != lastA || kb != lastB)
        {
            result = compute();
            lastA = ka;
            lastB = kb;
            valid = true;
        }
        return result;
    }

    template <typename Compute>
    float get (float a, Compute&& compute) noexcept
    {
        return get (a, 0.0f, static_cast<Compute&&> (compute));
    }

    // Forgets the last result; for a function that also depends on something else (a sample
    // rate), whenever that changes.
    void invalidate() noexcept { valid = false; }

private:
    static std::uint32_t bitsOf (float x) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        return bits;
    }

    std::uint32_t lastA = 0, lastB = 0;
    float result = 0.0f;
    bool valid = false;
};
