#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include "engine/stages/dsp/Biquad.h"
#include "engine/stages/dsp/LastResultCache.h"
#include "engine/stages/StageSettings.h"

// Soft voice gate: a downward expander that lowers the pauses between phrases. It listens to a
// high-passed copy of the first two channels (one linked envelope), and once the level has stayed
// under the threshold for the hold time it lowers the gain by 1.8 dB per dB under the threshold,
// at most 24 dB, with 4 dB of hysteresis between closing and opening. At a gate amount of 0.05 or
// less it is off and any reduction left decays to exactly 0.
class SoftGate
{
public:
    SoftGate();

    // The gate has no smoothed settings: its amount is taken per block as it is, so preparing
    // needs only the rate and there is nothing to jump.
    void prepare (double newSampleRate, const GateSettings& = {});
    void process (juce::AudioBuffer<float>& buffer, const GateSettings& settings) noexcept;
    void reset();
    void jumpToSettings (const GateSettings&) noexcept {}

    // Current smoothed gain reduction in dB, 0 = unity gain; read after each block.
    float reductionDb() const noexcept { return currentReductionDb; }

    // The threshold a gate amount sets: -70 dB at 0 up to -25 dB at 100, amounts clamped.
    static float gateThresholdDb (float gateAmount) noexcept;

private:
    double sampleRate = 48000.0;
    Biquad sidechainFilters[2];
    float envelope = 0.0f;
    float currentReductionDb = 0.0f;
    int holdSamplesLeft = 0;
    bool isOpen = true;
    LastResultCache gainCache;
};
