/*
 * Designs the 60 Hz and 90 Hz Butterworth high-passes once, loads both into each channel's pair of
 * lanes, then clears every lane.
 */
#include "engine/stages/voice/SwitchableLowCut.h"
#include "engine/stages/dsp/BiquadPair.h"

namespace
{
constexpr float butterworthQ = 0.70710677f;
}

void SwitchableLowCut::prepare (double sampleRate)
{
    const auto hp60 = BiquadPair::highPass (sampleRate, 60.0, butterworthQ);
    const auto hp90 = BiquadPair::highPass (sampleRate, 90.0, butterworthQ);
    for (int c = 0; c < 2; ++c)
    {
        filters.setLane (2 * c, hp60);
        filters.setLane (2 * c + 1, hp90);
    }
    reset();
}

void SwitchableLowCut::reset() noexcept
{
    filters.reset();
}
