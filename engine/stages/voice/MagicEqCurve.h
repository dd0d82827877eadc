#pragma once

#include "engine/stages/dsp/Biquad.h"

#include <array>

// One Magic EQ curve: three second-order filters in series (filter 1, then 2, then 3).
class MagicEqCurve
{
public:
    using DesignValues = Biquad::DesignValues;

    // Gives filter j the j-th design and clears the filter states.
    void setCascadeCoefficients (const DesignValues& first, const DesignValues& second, const DesignValues& third) noexcept;
    void resetCascade() noexcept;

    float processCascade (float x) noexcept
    {
        return filters[2].processSample (filters[1].processSample (filters[0].processSample (x)));
    }

private:
    std::array<Biquad, 3> filters;
};
