#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

// Small helpers shared by the display components that hold one value set by the editor's timer.
namespace DisplayValue
{
// True when two displayed values are the same within the usual float tolerance: an absolute
// tolerance of the smallest normal float or a relative one of the float epsilon. The framework's
// own approximatelyEqual in the JUCE version we build on compares relative to max (a, b), which
// is never true for two different negative values, so the tilt displays (down to -9) need this.
inline bool approximatelySame (float a, float b) noexcept
{
    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;

    const auto diff = std::abs (a - b);
    return diff <= std::numeric_limits<float>::min()
        || diff <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}

// The value limited to lower ... upper; a NaN reading (which would poison every later drawing)
// counts as the given fallback.
inline float clampedOr (float value, float lower, float upper, float fallbackForNaN) noexcept
{
    if (std::isnan (value))
        return fallbackForNaN;

    return std::clamp (value, lower, upper);
}
} // namespace DisplayValue
