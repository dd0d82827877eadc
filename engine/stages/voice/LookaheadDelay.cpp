/*
 * Sizes and clears the line; a request below one still gets one delay sample.
 */
#include "engine/stages/voice/LookaheadDelay.h"

void LookaheadDelay::prepare (int delaySamples)
{
    lookaheadBuffer.setSize (2, std::max (1, delaySamples) + 1);
    reset();
}

void LookaheadDelay::reset() noexcept
{
    lookaheadBuffer.clear();
    lookaheadWritePosition = 0;
}
