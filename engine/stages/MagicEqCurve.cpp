/*
 * Installs the cascade's three coefficient sets and clears every filter state, so a new curve
 * never runs on the previous curve's filter memory.
 */
#include "engine/stages/MagicEqCurve.h"

void MagicEqCurve::setCascadeCoefficients (CoefficientsPtr first, CoefficientsPtr second, CoefficientsPtr third)
{
    filters[0].coefficients = std::move (first);
    filters[1].coefficients = std::move (second);
    filters[2].coefficients = std::move (third);
    resetCascade();
}

void MagicEqCurve::resetCascade() noexcept
{
    for (auto& filter : filters)
        filter.reset();
}
