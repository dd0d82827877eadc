/*
 * Turns a sidechain detector value into a gain reduction in dB for the voice chain. prepare stores
 * the rate, designs the sidechain high-pass and fixes the peak and transient times. setBlockAmount
 * then sets the block's leveling attack and mean-square times from the compress percent.
 * computeReductionDb runs once per sample: it moves the mean-square and peak envelopes, then sums
 * a leveling term and a transient term, each smoothed with its own attack and release.
 */
#include "engine/stages/voice/LevelingCompressor.h"

#include "engine/stages/dsp/DesignFrequency.h"
#include "engine/stages/dsp/DspHelpers.h"
#include "engine/stages/dsp/FastDecibels.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float detectorHighPassHz = 105.0f;
constexpr float butterworthQ = 0.70710677f;
constexpr float kneeWidthDb = 14.0f;
} // namespace

void LevelingCompressor::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    auto highPass = juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (
        sampleRate, limitDesignFrequency (sampleRate, detectorHighPassHz), butterworthQ);
    sidechainFilters.setLane (0, highPass);
    sidechainFilters.setLane (1, highPass);

    peakAttackCoefficient = msToCoefficient (sampleRate, 0.25f);
    peakReleaseCoefficient = msToCoefficient (sampleRate, 38.0f);
    transientAttackCoefficient = msToCoefficient (sampleRate, 0.35f);
    transientReleaseCoefficient = msToCoefficient (sampleRate, 55.0f);
    releaseCache.invalidate(); // its coefficients belong to the old rate
    reset();
}

void LevelingCompressor::reset() noexcept
{
    sidechainFilters.reset();
    meanSquareEnvelope = 0.0f;
    peakEnvelope = 0.0f;
    levelingReductionDb = 0.0f;
    transientReductionDb = 0.0f;
}

// Example: amount 0.775 gives base 0.5 and 0.5^1.45 ≈ 0.366, and amount 1 gives exactly 1.
float LevelingCompressor::emphasis (float amount) noexcept
{
    // Zero up to 0.55 (pow of 0 is exactly 0, so skipping it there changes nothing).
    const float base = std::max (0.0f, (amount - 0.55f) / 0.45f);
    return base > 0.0f ? std::pow (base, 1.45f) : 0.0f;
}

void LevelingCompressor::setBlockAmount (float compressPercent) noexcept
{
    // At 100 % (c = 1, e = 1) the leveling attack is 2.5 ms, the mean-square attack 4 ms and its
    // release 120 ms; at 0 % they are 12, 9 and 145 ms.
    const float c = juce::jlimit (0.0f, 1.0f, compressPercent / 100.0f);
    const float e = emphasis (c);
    levelingAttackCoefficient = msToCoefficient (sampleRate, 12.0f - 8.0f * c - 1.5f * e);
    meanSquareAttackCoefficient = msToCoefficient (sampleRate, 9.0f - 5.0f * c);
    meanSquareReleaseCoefficient = msToCoefficient (sampleRate, 145.0f - 25.0f * e);
}

float LevelingCompressor::computeReductionDb (float p, float s) noexcept
{
    const float p2 = p * p;
    meanSquareEnvelope = onePoleStep (p2, meanSquareEnvelope,
                                      p2 > meanSquareEnvelope ? meanSquareAttackCoefficient : meanSquareReleaseCoefficient);
    peakEnvelope = onePoleStep (p, peakEnvelope, p > peakEnvelope ? peakAttackCoefficient : peakReleaseCoefficient);

    // Leveling: soft knee around a threshold that falls as the amount rises, reduction capped.
    // Both levels in dB at once.
    alignas (16) float levelsDb[4] = { std::sqrt (std::max (0.0f, meanSquareEnvelope)), peakEnvelope, 1.0f, 1.0f };
    // The two spare lanes hold 1.0, which is 0 dB, so the four-wide conversion only ever sees
    // positive gains.
    _mm_store_ps (levelsDb, fastdb::gainToDecibels4 (_mm_load_ps (levelsDb)));
    const float rmsDb = levelsDb[0], peakDb = levelsDb[1];

    const float e = emphasisCache.get (s, [s] { return emphasis (s); });
    // At s = 1 (e = 1) the threshold is -35 dB, the ratio 7 and the cap 8 dB; at s = 0 the
    // threshold is -8 dB, the ratio 1 and the cap 0 dB.
    const float threshold = -8.0f - 20.0f * s - 7.0f * e;
    const float ratio = 1.0f + 3.5f * s + 2.5f * e;
    const float r = std::min (softKneeGainReduction (rmsDb, threshold, ratio, kneeWidthDb), 7.2f * s + 0.8f * e);

    // The release is 115 ms for light reduction and slows to 360 ms as the reduction reaches 8 dB.
    const auto releaseFor = [this] (float reductionDb)
    { return msToCoefficient (sampleRate, 115.0f + 245.0f * juce::jlimit (0.0f, 1.0f, reductionDb / 8.0f)); };
    // A rising reduction uses the block's attack. A falling one uses the reduction-dependent
    // release, fetched through releaseCache with the current reduction as key; for example, 4 dB
    // of reduction gives 237.5 ms.
    const float levelingCoefficient =
        r > levelingReductionDb
            ? levelingAttackCoefficient
            : releaseCache.get (levelingReductionDb, [&] { return releaseFor (levelingReductionDb); });
    levelingReductionDb = onePoleStep (r, levelingReductionDb, levelingCoefficient);

    // Transient: how far the peak stands above the mean-square level, beyond a crest allowance.
    const float crest = 0.48f * ((peakDb - rmsDb) - (4.0f - 1.5f * e));
    const float t = crest < 0.0f ? 0.0f : std::min (crest, 0.7f * s + 0.1f * e);
    transientReductionDb = onePoleStep (t, transientReductionDb,
                                        t > transientReductionDb ? transientAttackCoefficient : transientReleaseCoefficient);

    return transientReductionDb + levelingReductionDb;
}
