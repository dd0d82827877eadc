#pragma once

#include <cmath>

// A linear amplitude under which a level in dB is certainly below thresholdDb. A detector whose
// only use of its level is to compare it with a threshold (and to do nothing below it) can test
// its linear value against this bound and skip the logarithm. The bound sits 0.1 dB under the
// threshold, far more than any rounding of the logarithm, so the outcome is exactly the one the
// logarithm would have given.
inline float linearBoundBelow (float thresholdDb) noexcept
{
    return static_cast<float> (std::pow (10.0, (static_cast<double> (thresholdDb) - 0.1) / 20.0));
}

// A level in dB far below anything a detector compares with: stands for a level that the bound
// above has shown to be under the threshold.
inline constexpr float levelFarBelowEveryThresholdDb = -1000.0f;
