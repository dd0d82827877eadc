#pragma once

#include "engine/stages/dsp/BiquadLanes.h"
#include "engine/stages/dsp/LastResultCache.h"

#include <array>

// The voice chain's leveling compressor: a mean-square and a peak detector on a 105 Hz high-passed
// sidechain, a soft-knee leveling term with a capped reduction and a release that slows as the
// reduction deepens, and a short transient term for peaks that stand out of the mean-square level.
// It computes the reduction only; the voice chain applies it to the lookahead-delayed audio.
class LevelingCompressor
{
public:
    void prepare (double sampleRate);
    void reset() noexcept;

    // Attack and mean-square times of the block, from the compress amount in percent as set (not
    // smoothed).
    void setBlockAmount (float compressPercent) noexcept;

    // The sidechain high-pass of one or two channels, fed with the low-cut output.
    void filterDetector (const float* y, float* filtered, int numChannels) noexcept
    {
        sidechainFilters.processChannels (y, filtered, numChannels);
    }

    // One sample: detector value p (largest filtered magnitude over the channels) and the smoothed
    // amount s (0 ... 1). Returns the total reduction in dB (transient plus leveling).
    float computeReductionDb (float p, float s) noexcept;

    // Upper emphasis of the amount: 0 up to 0.55, rising to 1 at full amount.
    static float emphasis (float amount) noexcept;

    float getLevelingReductionDb() const noexcept { return levelingReductionDb; }
    float getTransientReductionDb() const noexcept { return transientReductionDb; }

private:
    double sampleRate = 48000.0;
    BiquadLanes sidechainFilters; // channel c in lane c

    float levelingAttackCoefficient = 0.0f;
    float meanSquareAttackCoefficient = 0.0f;
    float meanSquareReleaseCoefficient = 0.0f;
    float peakAttackCoefficient = 0.0f;
    float peakReleaseCoefficient = 0.0f;
    float transientAttackCoefficient = 0.0f;
    float transientReleaseCoefficient = 0.0f;

    float meanSquareEnvelope = 0.0f;
    float peakEnvelope = 0.0f;
    float levelingReductionDb = 0.0f;
    float transientReductionDb = 0.0f;
    LastResultCache emphasisCache;
    LastResultCache releaseCache; // release coefficient by leveling reduction, for the prepared rate
};
