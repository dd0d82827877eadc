#include "engine/stages/voice/SwitchableLowCut.h"

namespace
{
constexpr float butterworthQ = 0.70710677f;
}

void SwitchableLowCut::prepare (double sampleRate)
{
    lowCut60Filters.install (BiquadPair::highPass (sampleRate, 60.0, butterworthQ));
    lowCut90Filters.install (BiquadPair::highPass (sampleRate, 90.0, butterworthQ));
}

void SwitchableLowCut::reset() noexcept
{
    lowCut60Filters.reset();
    lowCut90Filters.reset();
}
