/*
 * Loads three filter designs into the series cascade and clears every filter's state; resetCascade
 * alone clears state and keeps the designs.
 */
#include "engine/stages/voice/MagicEqCurve.h"

void MagicEqCurve::setCascadeCoefficients (const DesignValues& first, const DesignValues& second,
                                           const DesignValues& third) noexcept
{
    filters[0].setCoefficients (first);
    filters[1].setCoefficients (second);
    filters[2].setCoefficients (third);
    resetCascade();
}

void MagicEqCurve::resetCascade() noexcept
{
    for (auto& filter : filters)
        filter.reset();
}
